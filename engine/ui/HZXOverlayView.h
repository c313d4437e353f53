#pragma once
// The transparent layer above the rack view that holds the cable and normal views. It takes no mouse
// events, and neither do its children: presses fall through to the jacks beneath (and childAt skips it).
// Tells its delegate when it is hidden (another panel is shown). Main thread.

#include "engine/ui/HZXOverlayViewDelegate.h"

#include <QWidget>

class HZXOverlayView : public QWidget {
public:
    explicit HZXOverlayView(QWidget* parent = nullptr);
    void setDelegate(HZXOverlayViewDelegate* delegate) { delegate_ = delegate; }
    HZXOverlayViewDelegate* delegate() const { return delegate_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    HZXOverlayViewDelegate* delegate_ = nullptr;
};
