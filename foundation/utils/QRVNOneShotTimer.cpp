#include "foundation/utils/QRVNOneShotTimer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A Qt timer wakes at most this late after a deadline; a clock that runs ahead of real time is caught up
// with on the next wake-up.
constexpr double kLongestSleepSeconds = 3600.0;

} // namespace

QRVNOneShotTimer::QRVNOneShotTimer() : QRVNOneShotTimer(nullptr) {}

QRVNOneShotTimer::QRVNOneShotTimer(std::shared_ptr<QRVNClock> clock)
{
    setClock(std::move(clock));
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake_, &QTimer::timeout, [this] {
        if (!active_ || fireIfDue())
            return;
        wakeAfter(deadline_ - clock_->time());
    });
}

QRVNOneShotTimer::~QRVNOneShotTimer() = default;

void QRVNOneShotTimer::setClock(std::shared_ptr<QRVNClock> clock)
{
    clock_ = clock ? std::move(clock) : std::make_shared<QRVNClock>();
}

void QRVNOneShotTimer::start(double seconds, std::function<void()> fire)
{
    if (!(seconds > 0.0))
        seconds = 0.0;
    deadline_ = clock_->time() + seconds;
    fire_ = std::move(fire);
    active_ = true;
    wakeAfter(seconds);
}

void QRVNOneShotTimer::stop()
{
    active_ = false;
    fire_ = nullptr;
    wake_.stop();
}

bool QRVNOneShotTimer::fireIfDue()
{
    if (!active_ || clock_->time() < deadline_)
        return false;
    // The action may start the timer again or destroy its owner: take it out first and touch nothing after.
    std::function<void()> fire = std::move(fire_);
    stop();
    if (fire)
        fire();
    return true;
}

void QRVNOneShotTimer::wakeAfter(double seconds)
{
    const double clamped = std::clamp(seconds, 0.0, kLongestSleepSeconds);
    wake_.start(static_cast<int>(std::ceil(clamped * 1000.0)));
}
