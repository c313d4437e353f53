/*
 * Stamps each firing from the clock and passes the time and interval to a weakly held delegate.
 */
#include "engine/render/renderer/HZXTimer.h"

#include "engine/render/renderer/HZXRendererLog.h"

void HZXTimer::setFrequency(double frequency) {
    // The negated comparison refuses NaN as well, which a test for frequency <= 0.0 would let
    // through.
    if (!(frequency > 0.0)) {
        HZXRendererLog::log("HZXTimer: Frequency cannot be set less than or equal to zero.");
        return;
    }
    frequency_.store(frequency);
}

void HZXTimer::start() {
    running_.store(true);
    clock_.interval();
}

void HZXTimer::stop() {
    running_.store(false);
}

void HZXTimer::timerFired() {
    const double interval = clock_.interval();
    const double time = clock_.timeAtPreviousInterval();
    // The shared pointer keeps the delegate alive for the call, and the mutex is already released,
    // so the delegate may call setDelegate from inside it.
    if (auto target = delegate()) {
        target->timerFiredAt(time, interval);
    } else {
        HZXRendererLog::log("HZXTimer: Fired with no delegate set!");
    }
}

std::shared_ptr<HZXTimerDelegate> HZXTimer::delegate() const {
    std::lock_guard<std::mutex> lock(delegateMutex_);
    return delegate_.lock();
}

void HZXTimer::setDelegate(const std::shared_ptr<HZXTimerDelegate>& delegate) {
    std::lock_guard<std::mutex> lock(delegateMutex_);
    delegate_ = delegate;
}

double HZXTimer::currentTime() const {
    return clock_.time();
}
