#pragma once
// The p-th quantile (0..1) of a benchmark's samples, linearly between the two nearest ranks; 0 for none.

#include <algorithm>
#include <cstddef>
#include <vector>

inline double benchPercentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double rank = p * double(values.size() - 1);
    const std::size_t lo = std::size_t(rank);
    const std::size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (rank - double(lo));
}
