/*
 * Builds the sine as a bare path and the camera as a finished image, both by rectangle arithmetic
 * in y-up coordinates. The path is left to the caller to stroke, while the camera is painted
 * through imageOfSize and strokeInsideRect.
 */
#include "app/modules/oscillator/VexelOscIcons.h"

#include "engine/ui/HZXTheme.h"
#include "foundation/utils/QRVNColor.h"

#include <cmath>

QPainterPath VexelOscIcons::bezierPathWithSineInRect(const QRectF& r) {
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    const QPointF p0(x, y + h / 2), p1(x + w / 4, y + h), p2(x + w / 2, y + h / 2), p3(x + 3 * w / 4, y),
        p4(x + w, y + h / 2);
    // A length in points from the aspect ratio, not a share of the width: short handles.
    const double k = w > 0 ? 1.3 * h / w : 0;
    QPainterPath path(p0);
    // Handles are vertical at the middle crossings and horizontal at the crest and trough, so
    // adjoining segments share a tangent. A 9 by 8 rectangle gives k = 1.3 × 8 ÷ 9, about 1.16.
    path.cubicTo(p0 + QPointF(0, k), p1 - QPointF(k, 0), p1);
    path.cubicTo(p1 + QPointF(k, 0), p2 + QPointF(0, k), p2);
    path.cubicTo(p2 - QPointF(0, k), p3 - QPointF(k, 0), p3);
    path.cubicTo(p3 + QPointF(k, 0), p4 - QPointF(0, k), p4);
    return path;
}

void VexelOscIcons::strokeInsideRect(QPainter& painter, const QRectF& rect, double width) {
    QPen pen = painter.pen();
    pen.setWidthF(width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

QImage VexelOscIcons::cameraIcon() {
    return imageOfSize(14, 11, [](QPainter& painter, QSizeF size) {
        QColor colour = HZXTheme::color(QString::fromLatin1(kHZXThemePanelTextColor));
        if (!colour.isValid()) colour = Qt::white;
        painter.setPen(QPen(colour, 1));
        const double w = size.width(), h = size.height();
        strokeInsideRect(painter, QRectF(0, 0, w, h - 2), 1);
        strokeInsideRect(painter, QRectF((w - 6) / 2, h - 3, 6, 3), 1);
        const QRectF lens(w / 2 - 2.25, (h - 2) / 2 - 2.25, 4.5, 4.5);
        // strokeInsideRect left a mitred pen and no brush on the painter, so the lens sets both
        // again.
        painter.setPen(QPen(colour, 1));
        painter.setBrush(QRVNColor::transparentize(colour, 0.7));
        painter.drawEllipse(lens);
    });
}
