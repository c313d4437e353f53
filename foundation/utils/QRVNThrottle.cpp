/*
 * Rate-limits messages to one weakly held target by comparing the clock's time with that of the
 * last admitted message. Both kinds of target share one role: setting either empties the other, so
 * send finds at most one. The other constructors run through the default one, which supplies the
 * clock that admitMessage dereferences.
 */
#include "foundation/utils/QRVNThrottle.h"

#include "foundation/utils/QRVNFatal.h"

#include <QtGlobal>

#include <cmath>

QRVNThrottle::QRVNThrottle() : clock_(std::make_shared<QRVNClock>())
{
    setFrequency(0.0);
}

QRVNThrottle::QRVNThrottle(QObject* target) : QRVNThrottle()
{
    setTarget(target);
}

std::shared_ptr<QRVNThrottle> QRVNThrottle::throttleWithTarget(QObject* target)
{
    return std::make_shared<QRVNThrottle>(target);
}

void QRVNThrottle::setFrequency(double frequency)
{
    if (frequency == 0.0) {
        frequency_ = 0.0;
        interval_ = 0.0;
        return;
    }
    if (frequency > 0.0) {
        frequency_ = frequency;
        interval_ = 1.0 / frequency;
        return;
    }
    qWarning("QRVNThrottle: Frequency cannot be set to less than zero.");
}

void QRVNThrottle::setTarget(QObject* target)
{
    sharedTarget_.reset();
    sharedTargetType_ = typeid(void);
    objectTarget_ = target;
}

void QRVNThrottle::clearTarget()
{
    sharedTarget_.reset();
    sharedTargetType_ = typeid(void);
    objectTarget_.clear();
}

bool QRVNThrottle::hasTarget() const
{
    return !sharedTarget_.expired() || !objectTarget_.isNull();
}

bool QRVNThrottle::admitMessage()
{
    const double now = clock_->time();
    // At frequency 80 the interval is 0.0125 s: 0.010 s after the last message is refused, 0.013 s
    // passes. The absolute difference also admits once the clock has jumped back by more than the
    // interval.
    if (!(std::fabs(now - previousTime_) > interval_))
        return false;
    previousTime_ = now;
    return true;
}

void QRVNThrottle::failOnTargetType(const char* requested) const
{
    QRVNFatal("QRVNThrottle: a message for a target of type %s was sent through a throttle whose target is "
              "of another type",
              requested);
}
