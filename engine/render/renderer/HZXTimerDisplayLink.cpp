#include "engine/render/renderer/HZXTimerDisplayLink.h"

#include "engine/render/renderer/HZXRendererLog.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QScreen>

#include <chrono>
#include <cmath>

HZXTimerDisplayLink::~HZXTimerDisplayLink() {
    QObject::disconnect(screenConnection_);
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(threadMutex_);
        if (runToken_) {
            runToken_->store(false);
        }
        finished = std::move(thread_);
    }
    if (finished.joinable()) {
        if (finished.get_id() == std::this_thread::get_id()) {
            finished.detach();
        } else {
            finished.join();
        }
    }
}

void HZXTimerDisplayLink::setOpenGLContext(QOpenGLContext* context) {
    context_ = context;
    createDisplayLink();
}

void HZXTimerDisplayLink::setPixelFormat(const QSurfaceFormat& format) {
    pixelFormat_ = format;
    createDisplayLink();
}

void HZXTimerDisplayLink::createDisplayLink() {
    if (hasDisplayLink_.load() || !context_ || !pixelFormat_) {
        return;
    }
    QScreen* screen = context_->screen();
    if (!screen && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        screen = QGuiApplication::primaryScreen();
    }
    setRefreshRate(screen ? screen->refreshRate() : 60.0);
    if (screen) {
        screenConnection_ = QObject::connect(screen, &QScreen::refreshRateChanged, [this](qreal rate) { setRefreshRate(rate); });
    }
    hasDisplayLink_.store(true);
}

void HZXTimerDisplayLink::setRefreshRate(double hertz) {
    refreshRate_.store(hertz > 0.0 && std::isfinite(hertz) ? hertz : 60.0);
}

void HZXTimerDisplayLink::setFrequency(double frequency) {
    if (frequency > 60.0) {
        HZXRendererLog::log("ERROR: HZXTimerDisplayLink's frequency currently can only be less than the frame rate.");
        return;
    }
    HZXTimer::setFrequency(frequency);
}

void HZXTimerDisplayLink::start() {
    if (!hasDisplayLink_.load()) {
        HZXRendererLog::log("ERROR: HZXTimerDisplayLink started before DisplayLink was created.");
        return;
    }
    std::lock_guard<std::mutex> lock(threadMutex_);
    if (runToken_ && runToken_->load()) {
        return;  // already ticking
    }
    joinFinishedThread();
    HZXTimer::start();
    frameCount_.store(0.0);
    runToken_ = std::make_shared<std::atomic<bool>>(true);
    thread_ = std::thread(&HZXTimerDisplayLink::run, this, weak_from_this(), runToken_);
}

void HZXTimerDisplayLink::stop() {
    if (!hasDisplayLink_.load()) {
        return;
    }
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(threadMutex_);
        HZXTimer::stop();
        if (runToken_) {
            runToken_->store(false);
        }
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
            finished = std::move(thread_);
        }
    }
    // Waits for the firing in flight; a stop from the tick thread itself leaves the thread to end on its own.
    if (finished.joinable()) {
        finished.join();
    }
}

void HZXTimerDisplayLink::joinFinishedThread() {
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

void HZXTimerDisplayLink::timerFiredInternal() {
    double count = frameCount_.load();
    if (std::floor(count) == 0.0) {
        timerFired();
        count = frameCount_.load();  // may have been reset meanwhile
    }
    // The divisor is the screen's own rate over the frequency, so a 120 Hz or 144 Hz screen gives the same
    // frames a second as a 60 Hz one (everything that steps once a frame keeps its speed).
    frameCount_.store(std::fmod(count + 1.0, refreshRate() / frequency()));
}

void HZXTimerDisplayLink::run(HZXTimerDisplayLink* timer, std::weak_ptr<HZXTimerDisplayLink> owner,
                              std::shared_ptr<std::atomic<bool>> token) {
    using clock = std::chrono::steady_clock;
    const bool owned = !owner.expired();
    auto period = [](const HZXTimerDisplayLink& link) {
        return std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / link.refreshRate()));
    };
    auto next = clock::now() + period(*timer);
    while (token->load()) {
        std::this_thread::sleep_until(next);
        if (!token->load()) {
            break;
        }
        std::shared_ptr<HZXTimerDisplayLink> alive = owned ? owner.lock() : nullptr;
        if (owned && !alive) {
            break;  // the timer is going away
        }
        HZXTimerDisplayLink& link = alive ? *alive : *timer;
        link.timerFiredInternal();
        const auto now = clock::now();
        next += period(link);
        if (next < now) {
            next = now + period(link);  // a late frame skips the refreshes it missed, as a display does
        }
        // When this was the last owner the timer goes here, on its own thread: its destructor clears the
        // token and lets this thread end.
        alive.reset();
    }
}
