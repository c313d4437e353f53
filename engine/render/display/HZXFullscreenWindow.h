// HZXFullscreenWindow: the top-level frameless, always-on-top window of one fullscreen output,
// covering its display: the output view itself (a QWindow) configured as such. A mouse press
// anywhere in it, or the Escape key, goes to its delegate; every other key is ignored. GUI thread.
#pragma once

#include "engine/render/display/HZXFullscreenDelegates.h"

#include <QObject>
#include <QRect>

#include <memory>

class HZXFullscreenOutputView;

class HZXFullscreenWindow : public QObject {
public:
    // Shows `view` frameless on top over `contentRect` and makes it the key window.
    HZXFullscreenWindow(const QRect& contentRect, HZXFullscreenWindowDelegate* delegate,
                        std::shared_ptr<HZXFullscreenOutputView> view);
    ~HZXFullscreenWindow() override;

    void setDisplayManagerDelegate(HZXFullscreenWindowDelegate* delegate) { delegate_ = delegate; }
    HZXFullscreenWindowDelegate* displayManagerDelegate() const { return delegate_; }
    const std::shared_ptr<HZXFullscreenOutputView>& view() const { return view_; }
    void hide();
    void orderOut();
    bool acceptsFirstResponder() const { return true; }
    bool canBecomeKeyWindow() const { return true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HZXFullscreenWindowDelegate* delegate_;
    std::shared_ptr<HZXFullscreenOutputView> view_;
};
