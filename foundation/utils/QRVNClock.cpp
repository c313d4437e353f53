/*
 * Scales a raw tick count to nanoseconds and then seconds; interval() measures against the stored
 * previous time and moves it forward, so successive calls cover adjoining spans.
 */
#include "foundation/utils/QRVNClock.h"

#include <chrono>
#include <utility>

QRVNClock::QRVNClock() : QRVNClock(&QRVNClock::hostTicks, hostNanosPerTick()) {}

QRVNClock::QRVNClock(TickSource ticks, double nanosPerTick)
    : ticks_(std::move(ticks)), nanosPerTick_(nanosPerTick)
{
    // Needs the tick source and scale already initialised. Without it the first interval() would
    // span the counter's whole age.
    previousTime_ = time();
}

std::uint64_t QRVNClock::hostTicks()
{
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

double QRVNClock::hostNanosPerTick()
{
    using Period = std::chrono::steady_clock::period;
    // Period is the tick length in seconds as a fraction; 1/1000000000 gives 1.0.
    return static_cast<double>(Period::num) * 1e9 / static_cast<double>(Period::den);
}

double QRVNClock::time() const
{
    return timeInNanos() / 1e9;
}

double QRVNClock::timeInNanos() const
{
    return static_cast<double>(ticks_()) * nanosPerTick_;
}

double QRVNClock::interval()
{
    // Read once, so no time is lost between the value returned and the one stored.
    const double now = time();
    const double previous = previousTime_;
    previousTime_ = now;
    return now - previous;
}
