// HZXFullscreenOutput: one fullscreen output: its window on one display with the output view, and
// the renderer destination the shell connects. Made (status 1, window shown), connected (frames
// drawn), deactivated (status 2, window hidden), disconnected by the renderer (view tree freed),
// then its window is ordered out on the GUI thread and the delegate told. Never reactivated.
//
// Threads: made, deactivated and asked about its screen on the GUI thread; the destination
// operations on the destinations' queue.
#pragma once

#include "engine/render/display/HZXFullscreenDelegates.h"
#include "engine/render/display/HZXScreens.h"
#include "engine/render/renderer/HZXRendererDestination.h"

#include <QPointer>
#include <QWindow>

#include <atomic>
#include <cstdint>
#include <memory>

class HZXFullscreenOutputView;
class HZXFullscreenWindow;

class HZXFullscreenOutput final : public HZXRendererDestination,
                                  public HZXFullscreenWindowDelegate,
                                  public std::enable_shared_from_this<HZXFullscreenOutput> {
public:
    static constexpr int64_t kStatusActive = 1;
    static constexpr int64_t kStatusDeactivated = 2;

    // None when the display id is 0 or no current screen has it.
    static std::shared_ptr<HZXFullscreenOutput> create(HZXFullscreenOutputDelegate* delegate, uint32_t displayID,
                                                       QWindow* synthWindow, const HZXScreens& screens);
    ~HZXFullscreenOutput() override;

    void deactivate();
    // The delegate is told nothing more (it is going away).
    void setDelegate(HZXFullscreenOutputDelegate* delegate) { delegate_ = delegate; }
    bool isActiveOrActivating() const { return status_.load() != kStatusDeactivated; }
    void setContentScaleMode(uint8_t mode);
    bool isOnSynthScreen() const;
    // Looks again at the rack window's screen (after it moved or the screens changed).
    void refreshSynthScreen() { synthOnThisScreen_.store(isOnSynthScreen()); }

    // HZXRendererDestination
    void update(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) override;
    void rendererReshaped() override;
    void connectRenderer(HZXRenderer* renderer) override;
    void disconnectRenderer(HZXRenderer* renderer) override;
    // True when the output is not on the rack window's screen (as last seen on the GUI thread).
    bool shouldConfirmQuit() override { return !synthOnThisScreen_.load(); }

    // HZXFullscreenWindowDelegate
    void mouseDownFromWindow(QEvent* event, HZXFullscreenWindow* window) override;
    void didPressEscapeFromWindow(HZXFullscreenWindow* window) override;

    uint32_t displayID() const { return displayID_; }
    int64_t status() const { return status_.load(); }
    HZXFullscreenOutputView* outputView() const { return outputView_.get(); }
    HZXFullscreenWindow* fullScreenWindow() const { return fullScreenWindow_.get(); }

private:
    HZXFullscreenOutput(HZXFullscreenOutputDelegate* delegate, uint32_t displayID, QWindow* synthWindow,
                        const HZXScreens& screens);

    HZXFullscreenOutputDelegate* delegate_;
    QPointer<QWindow> synthWindow_;
    uint32_t displayID_;
    const HZXScreens& screens_;
    std::shared_ptr<HZXFullscreenOutputView> outputView_;
    std::unique_ptr<HZXFullscreenWindow> fullScreenWindow_;
    std::atomic<int64_t> status_{kStatusActive};
    std::atomic<bool> synthOnThisScreen_{false};  // for shouldConfirmQuit off the GUI thread
};
