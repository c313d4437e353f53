#pragma once
// The normals display of one port: 0.2 s after the pointer enters its jack the port's normals appear as
// normal views on the overlay (those into inputs that have a cable are made but hidden); leaving the jack
// or hiding removes them at once. The wait is a restartable one-shot timer on an injectable clock. The
// port is held weakly: once it is gone nothing is shown. Main thread.

#include "engine/ui/HZXNormalView.h"
#include "foundation/utils/QRVNOneShotTimer.h"

#include <QPointer>
#include <QRectF>

#include <memory>
#include <vector>

class HZXPort;

class HZXNormal {
public:
    static constexpr double kShowDelay = 0.2;

    HZXNormal(const std::shared_ptr<HZXPort>& port, QWidget* container, std::shared_ptr<QRVNClock> clock = nullptr);
    ~HZXNormal();

    void mouseEntered() { startShowTimer(); }
    void mouseExited() { hideNormals(); }
    void hideNormals();
    void startShowTimer();
    void stopShowTimer() { showTimer_.stop(); }
    QRVNOneShotTimer& showTimer() { return showTimer_; }

    void showNormalsInternal();
    void hideNormalsInternal();
    QPointF positionForPort(const HZXPort* port) const;
    static QRectF calculateNormalViewFrameFrom(QPointF a, QPointF b);
    const std::vector<QPointer<HZXNormalView>>& normalViews() const { return normalViews_; }

private:
    std::weak_ptr<HZXPort> port_;
    QPointer<QWidget> container_;
    std::vector<QPointer<HZXNormalView>> normalViews_;
    QRVNOneShotTimer showTimer_;
};
