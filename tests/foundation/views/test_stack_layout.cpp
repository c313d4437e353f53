// The geometry of a vertical stack, without any widget: a table of padding, spacing, width and child
// heights against the frames and the least height the stack needs.

#include "foundation/views/QRVNStackLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// One row of the table: the arguments of layout() first, then the expected frames, one per height
// and in the same order, and the expected least height.
struct StackCase {
    std::string name;
    double width;
    // The values run top, left, bottom, right. The row with {0, 30, 0, 10} shows it: at width 100
    // the child starts at x = 30 and is 100 - 30 - 10 = 60 wide.
    QRVNEdgeInsets padding;
    double spacing;
    std::vector<double> heights;
    std::vector<QRectF> frames;
    double minimumHeight;
};

} // namespace

TEST(StackLayout, framesAndMinimumHeight) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the first row the second child starts at 10 + 20 + 4 = 34, and the least height is 10 +
    // 20 + 4 + 30 + 10 = 74. A stack without children needs 0, even with padding.
    const std::vector<StackCase> cases = {
        {"padding (10, 5, 10, 5), spacing 4, heights 20 and 30", 100, {10, 5, 10, 5}, 4, {20, 30},
         {QRectF(5, 10, 90, 20), QRectF(5, 34, 90, 30)}, 74},
        {"no children, no constraints", 100, {10, 5, 10, 5}, 4, {}, {}, 0},
        {"one child, no padding", 50, {}, 8, {12}, {QRectF(0, 0, 50, 12)}, 12},
        {"spacing only between children", 40, {2, 0, 3, 0}, 10, {5, 5, 5},
         {QRectF(0, 2, 40, 5), QRectF(0, 17, 40, 5), QRectF(0, 32, 40, 5)}, 40},
        {"unequal side padding", 100, {0, 30, 0, 10}, 0, {10}, {QRectF(30, 0, 60, 10)}, 10},
        {"padding wider than the stack leaves zero width", 20, {0, 15, 0, 15}, 0, {10}, {QRectF(15, 0, 0, 10)}, 10},
        {"zero-height child still takes its spacing", 10, {}, 6, {0, 10}, {QRectF(0, 0, 10, 0), QRectF(0, 6, 10, 10)}, 16},
        {"negative and not-a-number heights count as 0", 10, {}, 1, {-5, nan, 3},
         {QRectF(0, 0, 10, 0), QRectF(0, 1, 10, 0), QRectF(0, 2, 10, 3)}, 5},
        {"negative spacing overlaps children", 10, {}, -2, {10, 10}, {QRectF(0, 0, 10, 10), QRectF(0, 8, 10, 10)}, 18},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QRVNStackLayout::Result result = QRVNStackLayout::layout(c.width, c.padding, c.spacing, c.heights);
        // Stops this test on a size mismatch, because the loop below indexes both lists.
        ASSERT_EQ(result.frames.size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(result.frames[i], c.frames[i]) << "child " << i;
        EXPECT_DOUBLE_EQ(result.minimumHeight, c.minimumHeight);
    }
}

TEST(EdgeInsets, insetMovesEveryEdgeIn) {
    const QRVNEdgeInsets scroller{1, 4, 1, 3};
    // Width is 15 - 4 - 3 = 8 and height is 40 - 1 - 1 = 38.
    EXPECT_EQ(scroller.inset(QRectF(0, 10, 15, 40)), QRectF(4, 11, 8, 38));
}
