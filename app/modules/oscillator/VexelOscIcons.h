#pragma once
// The drawn glyphs of the oscillator's choice buttons: a softened sine zigzag through a rectangle and a
// small camera. Coordinates are y up (0 at the bottom edge), as the images are drawn. GUI thread.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

#include <cmath>

class VexelOscIcons {
public:
    // Four cubic segments through the left edge's middle, the top a quarter in, the middle, the bottom
    // three quarters in and the right edge's middle; handles 1.3 × h ÷ w points long.
    static QPainterPath bezierPathWithSineInRect(const QRectF& rect);
    // 14 by 11 points: the body, the viewfinder overlapping its top edge and a filled lens, stroked in the
    // panel text colour (drawn at twice the resolution).
    static QImage cameraIcon();
    // An image of `width` by `height` points at twice the resolution, drawn by `draw` with y up.
    template <class Draw>
    static QImage imageOfSize(double width, double height, Draw&& draw);
    // Strokes `rect` inset by half of `width`, so the line lies wholly inside it.
    static void strokeInsideRect(QPainter& painter, const QRectF& rect, double width);
};

template <class Draw>
QImage VexelOscIcons::imageOfSize(double width, double height, Draw&& draw) {
    constexpr double scale = 2.0;
    QImage image(int(std::ceil(width * scale)), int(std::ceil(height * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, height);
    painter.scale(1, -1);
    draw(painter, QSizeF(width, height));
    return image;
}
