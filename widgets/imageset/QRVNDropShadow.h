#pragma once
// The shadow a shape casts: the shape's coverage in the shadow colour, blurred by a radius (the spread of
// the shadow's edge, in points) and moved by an offset, drawn under the shape. Offsets are in the painter's
// coordinates (y down). Stateless. GUI thread.

#include <QColor>
#include <QPointF>

class QPainter;
class QPainterPath;

class QRVNDropShadow {
public:
    // Draws the shadow of `shape` (as filled) with the painter's transform; nothing for a transparent colour.
    static void drawShadow(QPainter& painter, const QPainterPath& shape, QPointF offset, double blurRadius, const QColor& color);
};
