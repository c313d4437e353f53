#pragma once
// Numeric helpers shared by every library: range scaling, interpolation, clamping and periodic
// wrapping of doubles, and a uniform random number in a range. Plain C-linkage functions without
// state; any thread may call them.

#ifdef __cplusplus
extern "C" {
#endif

// (value - fromMin) * (toMax - toMin) / (fromMax - fromMin) + toMin, in that order; no clamping.
// Equal fromMin and fromMax divide by zero and give an infinity or not-a-number.
double scaleValueFromRangeToRange(double value, double fromMin, double fromMax, double toMin, double toMax);

// a + (b - a) * t; t is not clamped, so values outside [0, 1] extrapolate.
double lerp(double a, double b, double t);

// min(max(lo, value), hi): the maximum is taken first, so lo above hi gives hi, and NaN gives hi.
double clamp(double value, double lo, double hi);

// value folded periodically into [min(a, b), max(a, b)); a when a equals b. Bounds in either order.
double wrap(double value, double a, double b);

// a + f * (b - a) with f uniform in [0, 1]: f is one 32-bit random number times 2^-32 rounded to
// single precision, so f has 24 significant bits and can be 1 exactly (the result can equal b).
double randomNumberInRange(double a, double b);

// One uniformly distributed unsigned 32-bit random number from the process-wide, thread-safe source.
unsigned int QRVNRandom32(void);

#ifdef __cplusplus
}
#endif
