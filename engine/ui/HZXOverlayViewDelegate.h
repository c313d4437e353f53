#pragma once
// What the cable overlay view tells its controller. Main thread.

class HZXOverlayViewDelegate {
public:
    virtual ~HZXOverlayViewDelegate() = default;
    virtual void overlayViewWasHidden() = 0;
};
