#pragma once
// The frame timer: a thread of ours that ticks at the refresh rate of the screen the renderer's GL
// context is on (QScreen::refreshRate; 60 Hz when no screen is known), and lets through the ticks the
// frequency asks for. Frequency f (at most 60) fires on refreshes where floor(frameCount) == 0, with
// frameCount advancing by one per refresh modulo refreshRate / f: on a 60 Hz screen 60 fires every
// refresh, 30 every second one, 24 on refreshes 0, 3, 5, 8, 10, ... (the fraction carries over); on a
// 120 Hz or 144 Hz screen the same f gives the same frames a second. A screen slower than f fires on
// every refresh.
//
// The "display link" exists once both the GL context and its pixel format were given; start() before
// that logs and does nothing. start() and stop() may be called from any thread, also from a firing (the
// renderer stops the timer from its own tick at shutdown): a stop from the tick thread lets the thread end
// after the firing returns; a stop from elsewhere waits for the firing in flight.
#include "engine/render/renderer/HZXTimer.h"

#include <QMetaObject>
#include <QSurfaceFormat>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class QOpenGLContext;

class HZXTimerDisplayLink : public HZXTimer, public std::enable_shared_from_this<HZXTimerDisplayLink> {
public:
    HZXTimerDisplayLink() = default;
    ~HZXTimerDisplayLink() override;

    // setCGLContext: / setCGLPixelFormat: of the frame timer: each stores its value and tries to make the
    // display link.
    void setOpenGLContext(QOpenGLContext* context);
    void setPixelFormat(const QSurfaceFormat& format);
    bool hasDisplayLink() const { return hasDisplayLink_.load(); }

    // The refresh rate the thread ticks at (Hz). Taken from the context's screen when the link is made and
    // followed when that screen's rate changes; the shell sets it again when the output window moves to
    // another screen. Values <= 0 mean 60.
    void setRefreshRate(double hertz);
    double refreshRate() const { return refreshRate_.load(); }

    void setFrequency(double frequency) override;
    void start() override;
    void stop() override;

    // One refresh of the display: applies the divisor rule and fires when it lets the refresh through.
    // The tick thread calls it; tests call it to step refreshes by hand.
    void timerFiredInternal();
    double frameCount() const { return frameCount_.load(); }
    void setFrameCount(double count) { frameCount_.store(count); }

private:
    void createDisplayLink();
    void joinFinishedThread();
    // The tick thread holds the timer for the length of each firing (when it is owned by a shared pointer),
    // so a delegate that lets go of the last owner during a firing (the renderer at shutdown) does not free
    // the timer under the running firing.
    static void run(HZXTimerDisplayLink* timer, std::weak_ptr<HZXTimerDisplayLink> owner,
                    std::shared_ptr<std::atomic<bool>> token);

    QOpenGLContext* context_ = nullptr;
    std::optional<QSurfaceFormat> pixelFormat_;
    std::atomic<bool> hasDisplayLink_{false};
    std::atomic<double> refreshRate_{60.0};
    std::atomic<double> frameCount_{0.0};
    std::mutex threadMutex_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> runToken_;
    QMetaObject::Connection screenConnection_;  // follows the screen's refresh rate
};
