/*
 * Draws a panel's edge as two nested sets of one-point lines, an outer gutter and a border inside
 * it. drawBordersInRect works out the inner rectangle and calls the same drawing function for both
 * sets. That function loads the brush for each edge, and the line helper fills with whatever brush
 * it finds, so the colour must be set before each line. The arrow helpers also use the painter's
 * current brush.
 */
#include "engine/ui/HZXModuleBorders.h"

#include "engine/ui/HZXTheme.h"
#include "foundation/utils/QRVNColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

HZXModuleBorders::HZXModuleBorders() {
    const QColor panel = HZXTheme::color(QString::fromLatin1(kHZXThemePanelBackgroundColor));
    // Without a panel colour the border colour stays invalid, and the drawing function then skips
    // the border lines while the gutter is still drawn.
    borderColor = panel.isValid() ? QRVNColor::lighten(panel, 0.04) : QColor();
    borderLightnesses = QRVNEdgeInsets{0.02, 0.0, -0.02, 0.0};
    gutterEdgesToDraw = HZXEdgeBools{false, false, true, true};
    gutterColor = QColor::fromRgbF(0.01f, 0.01f, 0.01f, 1.0f);
}

void HZXModuleBorders::drawBordersInRect(QPainter& painter, const QRectF& rect, const QWidget* view) const {
    // Each gutter edge takes one point from the border's rectangle, so the two lines sit side by
    // side. With gutters at the bottom and right, a 100 by 80 rectangle leaves 99 by 79: the right
    // gutter is at x 99 and the border at x 98.
    QRectF inner = rect;
    if (gutterEdgesToDraw.bottom) {
        inner.setHeight(inner.height() - 1);
    }
    if (gutterEdgesToDraw.right) {
        inner.setWidth(inner.width() - 1);
    }
    if (gutterEdgesToDraw.top) {
        // setTop and setLeft hold the opposite edge still, so these steps shrink the rectangle
        // rather than shift it.
        inner.setTop(inner.top() + 1);
    }
    if (gutterEdgesToDraw.left) {
        inner.setLeft(inner.left() + 1);
    }
    (void)view;  // every view has a top-left origin
    const bool flipped = true;
    HZXModuleBordersDrawBorders(painter, gutterColor, gutterEdgesToDraw, flipped, rect, QRVNEdgeInsets{}, cornerRadii);
    HZXModuleBordersDrawBorders(painter, borderColor, borderEdgesToDraw, flipped, inner, borderLightnesses, cornerRadii);
}

void HZXModuleBorders::setShouldDrawBorderAndGutterBottom(bool draw) {
    // Both flags change together, so a hidden edge also gives back the point its gutter took from
    // the inner rectangle.
    borderEdgesToDraw.bottom = draw;
    gutterEdgesToDraw.bottom = draw;
}

void HZXModuleBorders::setShouldDrawBorderAndGutterLeft(bool draw) {
    borderEdgesToDraw.left = draw;
    gutterEdgesToDraw.left = draw;
}

void HZXModuleBorders::setShouldDrawBorderAndGutterRight(bool draw) {
    borderEdgesToDraw.right = draw;
    gutterEdgesToDraw.right = draw;
}

void HZXModuleBordersDrawBorders(QPainter& painter, const QColor& color, HZXEdgeBools edges, bool flipped,
                                 const QRectF& rect, const QRVNEdgeInsets& lightnesses, HZXCornerRadii radii) {
    (void)flipped;
    if (!color.isValid()) {
        return;  // no colour draws nothing
    }
    const double x = rect.x();
    const double w = rect.width();
    const double top = rect.y();
    const double bottom = rect.y() + rect.height();
    painter.save();
    painter.setPen(Qt::NoPen);
    // Lines must fill whole pixels; smoothing would blur them at fractional positions. The save
    // and restore around the drawing keep this setting and the brush from reaching the caller.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (edges.left) {
        HZXModuleBordersSetColorOrLighten(painter, color, lightnesses.left);
        HZXModuleBordersDrawLine(painter, x, top + radii.topLeft, x, bottom - radii.bottomLeft);
    }
    if (edges.right) {
        HZXModuleBordersSetColorOrLighten(painter, color, lightnesses.right);
        // The line's thickness extends to the right of x, so subtracting 1 keeps it inside the
        // rectangle. The bottom edge does the same with y.
        HZXModuleBordersDrawLine(painter, x + w - 1, bottom - radii.bottomRight, x + w - 1, top + radii.topRight);
    }
    // Horizontal edges come after the vertical ones, so with zero radii they own the shared corner
    // pixels.
    if (edges.bottom) {
        HZXModuleBordersSetColorOrLighten(painter, color, lightnesses.bottom);
        HZXModuleBordersDrawLine(painter, x + radii.bottomLeft, bottom - 1, x + w - radii.bottomRight, bottom - 1);
    }
    if (edges.top) {
        HZXModuleBordersSetColorOrLighten(painter, color, lightnesses.top);
        HZXModuleBordersDrawLine(painter, x + radii.topLeft, top, x + w - radii.topRight, top);
    }
    painter.restore();
}

void HZXModuleBordersSetColorOrLighten(QPainter& painter, const QColor& color, double amount) {
    painter.setBrush(amount == 0.0 ? color : QRVNColor::lighten(color, amount));
}

// Accepts the end points in either order. For the right edge of a 100 by 80 rectangle, (99, 80) to
// (99, 0) becomes a fill at (99, 0), 1 wide and 80 high. The radii on a side must not add up to
// more than its length, because the absolute difference would turn the overlap into a line.
void HZXModuleBordersDrawLine(QPainter& painter, double x0, double y0, double x1, double y1) {
    const double dx = std::fabs(x1 - x0);
    const double dy = std::fabs(y1 - y0);
    const QPointF origin(std::min(x0, x1), std::min(y0, y1));
    // A vertical line whose radii use up its whole length also lands here; its width is then 0 and
    // nothing is drawn.
    if (dy == 0.0) {
        painter.fillRect(QRectF(origin, QSizeF(dx, 1.0)), painter.brush());
        return;
    }
    painter.fillRect(QRectF(origin, QSizeF(dx + 1.0, dy)), painter.brush());
}

// The tip is at the middle of the top edge, as y grows downwards. Smoothing is left as the caller
// set it.
void drawUpArrowInRect(QPainter& painter, const QRectF& rect) {
    QPainterPath path;
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.left() + rect.width() / 2, rect.top());
    path.lineTo(rect.right(), rect.bottom());
    path.closeSubpath();
    painter.fillPath(path, painter.brush());
}

// Mirrors the up arrow, with the base on the top edge and the tip at the middle of the bottom.
void drawDownArrowInRect(QPainter& painter, const QRectF& rect) {
    QPainterPath path;
    path.moveTo(rect.left(), rect.top());
    path.lineTo(rect.right(), rect.top());
    path.lineTo(rect.left() + rect.width() / 2, rect.bottom());
    path.closeSubpath();
    painter.fillPath(path, painter.brush());
}
