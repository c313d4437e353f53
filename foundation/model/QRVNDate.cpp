/*
 * Converts between system_clock and seconds from the 2001 reference date by shifting the Unix
 * time, so 978307200 Unix seconds become 0.
 */
#include "foundation/model/QRVNDate.h"

#include <cmath>
#include <functional>

std::shared_ptr<QRVNDate> QRVNDate::fromTimePoint(Clock::time_point t)
{
    const double unix = std::chrono::duration<double>(t.time_since_epoch()).count();
    return std::make_shared<QRVNDate>(unix - kReferenceDateUnixSeconds);
}

QRVNDate::Clock::time_point QRVNDate::timePoint() const
{
    double unix = unixSeconds();
    // Keep far-away dates representable: system_clock holds about +-292 years in nanoseconds.
    constexpr double kLimit = 9.0e9;
    // NaN and infinities become the Unix epoch, as they have no place on the clock.
    if (!std::isfinite(unix))
        unix = 0.0;
    // 9.0e9 seconds is about 285 years, just inside that range; a larger value would overflow the
    // cast to clock ticks.
    unix = std::fmax(-kLimit, std::fmin(kLimit, unix));
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(unix)));
}

bool QRVNDate::isEqual(const QRVNObject& other) const
{
    const auto* d = dynamic_cast<const QRVNDate*>(&other);
    return d && d->seconds_ == seconds_;
}

std::size_t QRVNDate::hashValue() const { return std::hash<double>{}(seconds_); }
