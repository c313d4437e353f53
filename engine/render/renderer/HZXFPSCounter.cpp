/*
 * Sums the rate of each started frame and logs when the frames counted by frameEnded() reach a
 * multiple of the interval.
 */
#include "engine/render/renderer/HZXFPSCounter.h"

#include "engine/render/renderer/HZXRendererLog.h"

#include <cstdio>

void HZXFPSCounter::frameStartedAt(double secondsSincePrevious) {
    totalFPS_ += 1.0 / secondsSincePrevious;
    // Interval 0 turns logging off; testing it first also keeps the modulo from dividing by zero.
    if (frameCount_ != 0 && interval_ != 0 && frameCount_ % interval_ == 0) {
        char line[64];
        std::snprintf(line, sizeof line, "Average FPS: %g", totalFPS_ / static_cast<double>(frameCount_));
        HZXRendererLog::log(line);
        reset();
    }
}

void HZXFPSCounter::setInterval(std::uint64_t interval) {
    interval_ = interval;
    reset();
}

void HZXFPSCounter::reset() {
    totalFPS_ = 0.0;
    frameCount_ = 0;
}
