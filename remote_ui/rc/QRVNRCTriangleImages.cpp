#include "remote_ui/rc/QRVNRCTriangleImages.h"

#include <QPainter>
#include <QPolygonF>

namespace {
QImage triangle(const QColor& color, const QPolygonF& points) {
    QImage image(8, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(points);
    return image;
}
} // namespace

// Top-down corners: the tip at half height, 2 points below the top and at the bottom edge for the base.
QImage QRVNRCTriangleLeftWithColor(const QColor& color) {
    return triangle(color, QPolygonF{{8, 2}, {0, 7}, {8, 12}});
}

QImage QRVNRCTriangleRightWithColor(const QColor& color) {
    return triangle(color, QPolygonF{{0, 2}, {0, 12}, {8, 7}});
}
