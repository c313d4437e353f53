#pragma once
// A 21-point ring that shows whether a target is mapped: a dashed ring when not, a solid ring over a
// translucent disc when mapped, in the theme's foreground colour for its state. Repaints only when the
// state changes. GUI thread.

#include "remote_ui/rc/QRVNRCTheme.h"

#include <QWidget>

class QRVNRCMappednessIndicator : public QWidget {
public:
    static constexpr int kSize = 21;
    explicit QRVNRCMappednessIndicator(std::shared_ptr<QRVNRCTheme> theme, QWidget* parent = nullptr);

    void setState(const QRVNRCTargetControlState& state);
    const QRVNRCTargetControlState& state() const { return state_; }
    QSize sizeHint() const override { return QSize(kSize, kSize); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<QRVNRCTheme> theme_;
    QRVNRCTargetControlState state_;
};
