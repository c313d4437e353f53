#pragma once
// A diagnostic frame-rate counter: every `interval` frames it logs the average rate and starts again.
#include <cstdint>

class HZXFPSCounter {
public:
    // Adds the rate of this frame (1 / seconds since the previous one); logs "Average FPS: %g" and resets
    // when frameCount is a non-zero multiple of the interval.
    void frameStartedAt(double secondsSincePrevious);
    void frameEnded() { ++frameCount_; }
    void setInterval(std::uint64_t interval);
    std::uint64_t interval() const { return interval_; }
    void reset();
    std::uint64_t frameCount() const { return frameCount_; }
    double totalFPS() const { return totalFPS_; }

private:
    std::uint64_t interval_ = 30;
    std::uint64_t frameCount_ = 0;
    double totalFPS_ = 0.0;
};
