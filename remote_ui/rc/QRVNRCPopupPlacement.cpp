/*
 * Computes the panel's frame from the parent window's top-right corner, then shifts it, without
 * resizing, towards the screen's bounds.
 */
#include "remote_ui/rc/QRVNRCPopupPlacement.h"

#include <algorithm>

namespace {
// std::clamp requires lower <= upper, which fails for an oversized rectangle: width 500 in bounds
// 0 to 400 gives upper -100, and the result is -100.
double clampLowerThenUpper(double value, double lower, double upper) {
    value = std::max(value, lower);
    return std::min(value, upper);
}
} // namespace

QRectF QRVNRCKeepRectInsideBoundingRect(const QRectF& rect, const QRectF& bounding) {
    QRectF result = rect;
    result.moveLeft(clampLowerThenUpper(rect.left(), bounding.left(), bounding.left() + bounding.width() - rect.width()));
    result.moveTop(clampLowerThenUpper(rect.top(), bounding.top(), bounding.top() + bounding.height() - rect.height()));
    return result;
}

// A parent at (100, 20), 800 wide, with a 400-wide panel gives right 940, left 540 and top -20; on
// a screen starting at (0, 0) the top becomes 0.
QRectF QRVNRCPopupFrameBesideWindow(const QRectF& parentFrame, const QSizeF& panelSize, const QRectF& screenGeometry) {
    constexpr double kOffset = 40.0;
    const double right = parentFrame.left() + parentFrame.width() + kOffset;
    const double top = parentFrame.top() - kOffset;
    const QRectF frame(right - panelSize.width(), top, panelSize.width(), panelSize.height());
    return QRVNRCKeepRectInsideBoundingRect(frame, screenGeometry);
}
