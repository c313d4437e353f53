#pragma once
// A monotonic clock over the host's tick counter, answering seconds and the interval since the previous
// reading. The renderer's frame timer keeps one. Not locked: one owner reads it.

#include <cstdint>
#include <functional>

class QRVNClock {
public:
    // Current tick count of a monotonic counter.
    using TickSource = std::function<std::uint64_t()>;

    // Reads the host's monotonic counter (nanosecond ticks). previousTime starts at the creation time.
    QRVNClock();
    // A clock over another tick source (tests drive time by hand); ticks are nanosPerTick nanoseconds each.
    QRVNClock(TickSource ticks, double nanosPerTick);

    // Ticks of the host's monotonic counter and their length in nanoseconds (the host timebase).
    static std::uint64_t hostTicks();
    static double hostNanosPerTick();

    // Seconds since the tick counter's origin.
    double time() const;
    // Nanoseconds since the tick counter's origin, as a double.
    double timeInNanos() const;
    // Reads time(), stores it as previousTime and answers the time since the previous previousTime.
    double interval();
    // previousTime: after interval(), the time that call read.
    double timeAtPreviousInterval() const { return previousTime_; }

    double nanosPerTick() const { return nanosPerTick_; }
    void setNanosPerTick(double nanosPerTick) { nanosPerTick_ = nanosPerTick; }
    double previousTime() const { return previousTime_; }
    void setPreviousTime(double previousTime) { previousTime_ = previousTime; }

private:
    TickSource ticks_;
    double nanosPerTick_ = 1.0;
    double previousTime_ = 0.0;
};
