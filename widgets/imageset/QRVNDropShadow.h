#pragma once
// The shadow a shape casts: the shape's coverage in the shadow colour, blurred by a radius (the spread of
// the shadow's edge, in points) and moved by an offset, drawn under the shape. Offsets are in the painter's
// coordinates (y down). An instance keeps the last shadow it blurred and draws it again while shape, blur,
// colour and pixel ratio stay the same (a knob body repainted for every dial move). GUI thread.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;
class QPainterPath;

class QRVNDropShadow {
public:
    // Draws the shadow of `shape` (as filled) with the painter's transform; nothing for a transparent colour.
    static void drawShadow(QPainter& painter, const QPainterPath& shape, QPointF offset, double blurRadius, const QColor& color);
    // The same, reusing the blurred image of the previous call when nothing it depends on changed.
    void draw(QPainter& painter, const QPainterPath& shape, QPointF offset, double blurRadius, const QColor& color);

private:
    // The blurred shadow (devicePixelRatio set) and where its top left goes before the offset.
    static QImage blurred(const QPainterPath& shape, double blurRadius, const QColor& color, qreal ratio, QPointF* topLeft);

    QPainterPath shape_;
    double blur_ = -1;
    QColor color_;
    qreal ratio_ = 0;
    QPointF topLeft_;
    QImage image_;
};
