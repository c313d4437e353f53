/*
 * Drives the base timer from a QTimer that exists only between start and stop, so repeated calls
 * do nothing.
 */
#include "engine/render/renderer/HZXTimerCocoa.h"

#include <QTimer>

#include <cmath>

HZXTimerCocoa::HZXTimerCocoa() = default;

HZXTimerCocoa::~HZXTimerCocoa() = default;

void HZXTimerCocoa::start() {
    if (timer_) {
        return;
    }
    HZXTimer::start();
    timer_ = std::make_unique<QTimer>();
    timer_->setTimerType(Qt::PreciseTimer);
    // Whole milliseconds only: 60 a second becomes 17 ms, about 58.8 firings. A later setFrequency
    // takes effect at the next start after a stop.
    timer_->setInterval(static_cast<int>(std::lround(1000.0 / frequency())));
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { timerFiredInternal(); });
    timer_->start();
}

void HZXTimerCocoa::stop() {
    if (!timer_) {
        return;
    }
    HZXTimer::stop();
    timer_->stop();
    timer_.reset();
}
