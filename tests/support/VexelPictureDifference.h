// Comparing two pictures drawn two ways, for tests that hold them to a bound in 1/255 steps.
#pragma once

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace vexel_test {

// The largest difference of one channel between two pictures of one size, in 1/255 steps.
inline int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

}  // namespace vexel_test
