/*
 * Stacks frames downwards in one pass, each top derived from the bottom of the frame before.
 */
#include "foundation/views/QRVNStackLayout.h"

#include <algorithm>

namespace {

// NaN fails the comparison and so becomes 0 as well.
double nonNegative(double value) { return value > 0.0 ? value : 0.0; }

} // namespace

QRVNStackLayout::Result QRVNStackLayout::layout(double width, const QRVNEdgeInsets& padding, double spacing,
                                                std::span<const double> childHeights)
{
    Result result;
    // Without children the padding does not count: the minimum height stays 0.
    if (childHeights.empty())
        return result;
    result.frames.reserve(childHeights.size());
    const double childWidth = nonNegative(width - padding.left - padding.right);
    double top = padding.top;
    for (std::size_t i = 0; i < childHeights.size(); ++i) {
        // With top and bottom padding 10, spacing 5 and heights 20 and 30, the tops are 10 and 35
        // and the minimum height is 65 + 10 = 75.
        if (i > 0)
            top = result.frames.back().bottom() + spacing;
        result.frames.emplace_back(padding.left, top, childWidth, nonNegative(childHeights[i]));
    }
    result.minimumHeight = result.frames.back().bottom() + padding.bottom;
    return result;
}
