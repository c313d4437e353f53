#include "foundation/utils/QRVNNumeric.h"

#include <cmath>
#include <cstdint>
#include <random>

double scaleValueFromRangeToRange(double value, double fromMin, double fromMax, double toMin, double toMax)
{
    return (value - fromMin) * (toMax - toMin) / (fromMax - fromMin) + toMin;
}

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

double clamp(double value, double lo, double hi)
{
    // Written out rather than with std::min/max/fmax: a NaN value survives the maximum and then loses the
    // minimum, so it comes out as hi.
    const double atLeastLo = lo > value ? lo : value;
    return atLeastLo < hi ? atLeastLo : hi;
}

double wrap(double value, double a, double b)
{
    if (a == b)
        return a;
    const double lo = a < b ? a : b;
    const double hi = a < b ? b : a;
    const double span = hi - lo;
    return value - std::floor((value - lo) / span) * span;
}

unsigned int QRVNRandom32(void)
{
    // One generator per thread, seeded from the system's entropy source: no shared state, no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    return static_cast<unsigned int>(generator());
}

double randomNumberInRange(double a, double b)
{
    const std::uint32_t r = QRVNRandom32();
    // Single-precision step: r rounds to a float first, so the 128 largest r give f == 1 exactly.
    const float f = static_cast<float>(r) * 0x1p-32f;
    return a + static_cast<double>(f) * (b - a);
}
