/*
 * Derives all four layers from pathForButton(), called with a growing inset: 0 for the rim, then
 * gutterInset(), borderInset() and half a point more for the border. Each layer covers the middle
 * of the one before and leaves a ring of it showing, so the layers have to be painted in that
 * order.
 */
#include "widgets/button/QRVNButtonRoundedTheme.h"

#include <QPainter>

QRVNButtonRoundedTheme::QRVNButtonRoundedTheme() {
    drawsBorders = true;
    drawsGutter = true;
    drawsRim = true;
    backgroundColor = grey(0.5);
    backgroundColorActive = grey(1);
    backgroundColorHover = grey(0.6);
    borderColorHover = grey(0.7);
}

double QRVNButtonRoundedTheme::gutterInset() const { return drawsRim ? rimWidth : 0; }

double QRVNButtonRoundedTheme::borderInset() const { return gutterInset() + (drawsGutter ? gutterWidth : 0); }

QPainterPath QRVNButtonRoundedTheme::roundedRectangle(const QRectF& r, double rho, int squaredEdge) {
    // The control points lie 0.45 of the radius from the corner, which brings each cubic curve
    // close to a quarter circle.
    const double k = 0.45 * rho;
    const double minX = r.left(), minY = r.top(), maxX = r.right(), maxY = r.bottom();
    QPainterPath path;
    if (squaredEdge != 0) {
        path.moveTo(maxX, minY);
        path.lineTo(minX + rho, minY);
        path.cubicTo(minX + k, minY, minX, minY + k, minX, minY + rho);
        path.lineTo(minX, maxY - rho);
        path.cubicTo(minX, maxY - k, minX + k, maxY, minX + rho, maxY);
        path.lineTo(maxX, maxY);
    } else {
        path.moveTo(minX, maxY);
        path.lineTo(maxX - rho, maxY);
        path.cubicTo(maxX - k, maxY, maxX, maxY - k, maxX, maxY - rho);
        path.lineTo(maxX, minY + rho);
        path.cubicTo(maxX, minY + k, maxX - k, minY, maxX - rho, minY);
        path.lineTo(minX, minY);
    }
    path.closeSubpath();
    return path;
}

QPainterPath QRVNButtonRoundedTheme::pathForButton(const QRVNButtonThemeHost* host, double inset, bool isBorder) const {
    const QRectF bounds = host ? host->themeBounds() : QRectF();
    const std::int64_t position = host ? host->themeSegmentedPosition() : 0;
    QRectF r = bounds.adjusted(inset, inset, -inset, -inset);
    // The radius shrinks with the inset so that the rings stay even: a corner radius of 5 at inset
    // 2 leaves 3.
    const double radius = cornerRadius - inset;
    const double h = isBorder ? 0.5 : 0;
    auto trimRight = [&] { r.setWidth(r.width() - h); };
    auto growRight = [&](double by) { r.setRight(r.right() + by); };
    auto growLeft = [&](double by) { r.setLeft(r.left() - by); };

    QPainterPath path;
    switch (position) {
    case QRVNSegmentFirst:
        trimRight();
        // Takes the right inset back so the layer runs to the seam. With a rim and gutter of 1
        // each, the background of a first segment 50 wide spans 2 to 50; its border, at inset 2.5
        // and trimmed by 0.5, ends at 49.5, keeping the stroke inside.
        if (drawsGutter)
            growRight(inset);
        return roundedRectangle(r, radius, 2);
    case QRVNSegmentMiddle:
        trimRight();
        if (drawsGutter)
            growRight(inset);
        // Moves the left side out by the rim only. With the same widths the gutter starts at 0 and
        // the background at 1, and that strip is the divider.
        if (drawsRim)
            growLeft(rimWidth);
        path.addRect(r);
        return path;
    case QRVNSegmentLast:
        if (drawsRim)
            growLeft(rimWidth);
        return roundedRectangle(r, radius, 0);
    // A button standing alone, or a null host with its empty bounds, gets four equal corners.
    default:
        path.addRoundedRect(r, radius, radius);
        return path;
    }
}

void QRVNButtonRoundedTheme::drawRimForHost(const QRVNButtonThemeHost* host, QPainter& painter) const {
    painter.fillPath(pathForButton(host, 0, false), rimColor);
}

void QRVNButtonRoundedTheme::drawGutterForHost(const QRVNButtonThemeHost* host, QPainter& painter) const {
    painter.fillPath(pathForButton(host, gutterInset(), false), gutterColor);
}

void QRVNButtonRoundedTheme::drawBackgroundForHost(const QRVNButtonThemeHost* host, QPainter& painter, const QRectF&) const {
    painter.fillPath(pathForButton(host, borderInset(), false), currentBackgroundColorForHost(host));
}

void QRVNButtonRoundedTheme::drawBorderForHost(const QRVNButtonThemeHost* host, QPainter& painter) const {
    painter.save();
    painter.setPen(QPen(currentBorderColorForHost(host), 1));
    painter.setBrush(Qt::NoBrush);
    // A stroke of width 1 is centred on its path, so the extra half keeps it within the
    // background's outline.
    painter.drawPath(pathForButton(host, borderInset() + 0.5, true));
    painter.restore();
}
