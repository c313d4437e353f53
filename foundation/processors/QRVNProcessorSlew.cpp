/*
 * Moves a current value towards the input, limited by the rise or fall speed. Both timed entry
 * points set the elapsed time and end in update(), which publishes the result as the output.
 */
#include "foundation/processors/QRVNProcessorSlew.h"

#include <cmath>

std::shared_ptr<QRVNProcessorSlew> QRVNProcessorSlew::processor()
{
    return std::make_shared<QRVNProcessorSlew>();
}

void QRVNProcessorSlew::update()
{
    if (valueIsMet()) {
        output_ = currentValue_;
        return;
    }
    const double difference = input_ - currentValue_;
    const double speed = difference > 0.0 ? riseSpeed_ : fallSpeed_;
    if (speed == 0.0) {
        currentValue_ = input_;
    } else {
        const double step = speed * elapsedTime_;
        // Rise speed 2 over 0.1 allows a step of 0.2: from 0 towards 1 gives 0.2, but towards 0.15
        // lands exactly on 0.15 instead of overshooting.
        if (step > std::fabs(difference))
            currentValue_ = input_;
        else
            currentValue_ += difference > 0.0 ? step : -step;
    }
    output_ = currentValue_;
}

double QRVNProcessorSlew::updateForTimeElapsed(double dt)
{
    elapsedTime_ = dt;
    update();
    return output_;
}

double QRVNProcessorSlew::updateForTime(double now)
{
    // previousTime_ starts at 0, so unless it is set beforehand the first call covers all of now.
    const double output = updateForTimeElapsed(now - previousTime_);
    previousTime_ = now;
    return output;
}
