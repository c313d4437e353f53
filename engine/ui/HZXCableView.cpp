/*
 * Works out a hanging cable's curve from its two ends and paints it with a plug at each. The curve
 * is two cubics joined at a sagging centre point, all derived from the line and the hang base each
 * time they are needed. Painting goes through an image: a new colour, dimming, size or pair of
 * ends marks it stale, the next paint redraws it, and other paints only copy the exposed part.
 */
#include "engine/ui/HZXCableView.h"

#include "engine/model/HZXGlobalSettings.h"
#include "engine/ui/HZXTheme.h"
#include "foundation/utils/QRVNColor.h"
#include "foundation/utils/QRVNNumeric.h"
#include "widgets/imageset/QRVNDropShadow.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPlugDiameter = 20;

struct Handles {
    QPointF p1, p2;
};

// The handles sit a seventh of the horizontal distance in from the ends, at most 60, and b / 10
// lower: for ends at x 0 and 210 with b = 50 they lie at x 30 and 180, 5 below their ends.
Handles endHandles(double b, const QLineF& line) {
    const QPointF s = line.p1();
    const QPointF e = line.p2();
    const double d = std::min(60.0, std::fabs(s.x() - e.x()) / 7.0);
    const double sign = s.x() < e.x() ? 1.0 : -1.0;
    return {s + QPointF(sign * d, b / 10.0), e + QPointF(-sign * d, b / 10.0)};
}

double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

}  // namespace

QPointF HZXCableViewControlPointsVector(double hangBase, const QLineF& line) {
    const Handles h = endHandles(hangBase, line);
    return h.p2 - h.p1;
}

HZXCableView::HZXCableView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(0, 0);
    hangDistanceBase_ = randomNumberInRange(40, 70);
    if (HZXGlobalSettings::cableColoring() == 2) {
        const unsigned r1 = QRVNRandom32();
        const unsigned r2 = QRVNRandom32();
        const unsigned r3 = QRVNRandom32();
        color_ = randomCableColor(r1, r2, r3);
    }
}

QColor HZXCableView::randomCableColor(unsigned r1, unsigned r2, unsigned r3) {
    // Hue covers the whole circle, while saturation and value stay between 0.5 and just under 1,
    // which keeps out pale and dark colours: 64, 64, 0 give hue 0.25, saturation 0.75 and value
    // 0.5.
    return QColor::fromHsvF(float((r1 % 256) / 256.0), float(0.5 + (r2 % 128) / 256.0), float(0.5 + (r3 % 128) / 256.0), 1.0f);
}

void HZXCableView::setDimmed(bool dimmed) {
    if (dimmed == dimmed_) {
        return;
    }
    dimmed_ = dimmed;
    changed();
}

void HZXCableView::setColor(const std::optional<QColor>& color) {
    if (color == color_) {
        return;
    }
    color_ = color;
    changed();
}

void HZXCableView::setSourcePosAndDestPos(QPointF source, QPointF dest) {
    if (source == sourcePos_ && dest == destPos_) {
        return;
    }
    sourcePos_ = source;
    destPos_ = dest;
    changed();
}

// The hang grows with the distance between the handles, capped at twice the base or half the
// horizontal distance, so it shrinks to nothing as the ends line up vertically. Level ends 210
// apart with a base of 50 have handles 150 apart: 150 / 200 * 50 = 37.5, under the cap of 100. The
// base must not be negative, as std::clamp needs an upper bound of at least 0 here.
double HZXCableView::hangLengthFor(const QLineF& line) const {
    const double b = hangDistanceBase_;
    const double v = length(HZXCableViewControlPointsVector(b, line));
    const double cap = std::min(2 * b, std::fabs(line.x1() - line.x2()) / 2);
    return std::clamp(v / 200 * b, 0.0, cap);
}

QPointF HZXCableView::centerPoint(const QLineF& line) const {
    return (line.p1() + line.p2()) / 2 + QPointF(0, hangLengthFor(line));
}

QPointF HZXCableView::controlPointCenterStart(const QLineF& line) const {
    const QPointF v = HZXCableViewControlPointsVector(hangDistanceBase_, line);
    const double n = length(v);
    // The length is 0 only when both ends coincide, and the division below needs it nonzero.
    if (n == 0) {
        return centerPoint(line);
    }
    return centerPoint(line) - v / n * (0.35 * n);
}

QPointF HZXCableView::controlPointCenterEnd(const QLineF& line) const {
    const QPointF v = HZXCableViewControlPointsVector(hangDistanceBase_, line);
    const double n = length(v);
    if (n == 0) {
        return centerPoint(line);
    }
    return centerPoint(line) + v / n * (0.35 * n);
}

QPainterPath HZXCableView::cablePath(const QLineF& line) const {
    QPainterPath path(line.p1());
    if (line.x1() == line.x2()) {
        path.lineTo(line.p2());
        return path;
    }
    const Handles h = endHandles(hangDistanceBase_, line);
    const QPointF m = centerPoint(line);
    // The two centre handles lie on one line through m, 0.35 of the handle vector to either side,
    // so the halves meet without a kink.
    path.cubicTo(h.p1, controlPointCenterStart(line), m);
    path.cubicTo(controlPointCenterEnd(line), h.p2, line.p2());
    return path;
}

QColor HZXCableView::cableCoreColor() const {
    QColor core = color_ && color_->isValid() ? *color_ : QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    return QRVNColor::transparentize(core, 1.0 - cableBodyAlpha());
}

void HZXCableView::drawCapAtPoint(QPainter& painter, QPointF q) const {
    const QRectF circle(q.x() - kPlugDiameter / 2, q.y() - kPlugDiameter / 2, kPlugDiameter, kPlugDiameter);
    painter.save();
    // Shadow: the plug 2 points lower in black at 0.8, blurred over 3 points.
    QPainterPath plug;
    plug.addEllipse(circle);
    QRVNDropShadow::drawShadow(painter, plug, QPointF(0, 2), 3, QColor::fromRgbF(0, 0, 0, 0.8f));
    painter.setPen(Qt::NoPen);
    const QColor g = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    painter.setBrush(Qt::black);
    painter.drawEllipse(circle);
    // Runs from the lightened bottom edge to the darkened top edge; the flat disc drawn last
    // leaves only a 3-point rim of it visible.
    QLinearGradient shade(circle.bottomLeft(), circle.topLeft());
    shade.setStops({{0.0, QRVNColor::lighten(g, 0.4)}, {0.5, g}, {1.0, QRVNColor::darken(g, 0.4)}});
    painter.setBrush(shade);
    painter.drawEllipse(circle);
    const QColor gutter = HZXTheme::color(QString::fromLatin1(kHZXThemeGutterColor));
    if (gutter.isValid()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(gutter, 0.5));
        painter.drawEllipse(circle.adjusted(-0.25, -0.25, 0.25, 0.25));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawEllipse(circle.adjusted(3, 3, -3, -3));
    painter.restore();
}

void HZXCableView::drawCableFromStartPointToEndPoint(QPainter& painter, QPointF start, QPointF end) const {
    const QPainterPath path = cablePath(QLineF(start, end));
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // Shadow: the cable's body 5 points lower in black at 0.2, blurred over 5 points.
    QPainterPathStroker body;
    body.setWidth(cableBodyWidth());
    body.setCapStyle(Qt::RoundCap);
    QRVNDropShadow::drawShadow(painter, body.createStroke(path), QPointF(0, 5), 5, QColor::fromRgbF(0, 0, 0, 0.2f));
    painter.setPen(QPen(QColor::fromRgbF(0.2f, 0.2f, 0.2f, float(cableBodyAlpha())), cableBodyWidth(), Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(path);
    // A core 8 wide over a body 10 wide leaves a dark edge of 1 point on each side, or 0.5 when
    // dimmed to 9.
    painter.setPen(QPen(cableCoreColor(), 8, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(path);
    painter.restore();
}

void HZXCableView::changed() {
    drawnValid_ = false;
    update();
}

void HZXCableView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    drawnValid_ = false;
}

void HZXCableView::drawCable(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    drawCapAtPoint(painter, sourcePos_);
    drawCapAtPoint(painter, destPos_);
    // Drawn last, so the cable's ends lie over the plugs.
    drawCableFromStartPointToEndPoint(painter, sourcePos_, destPos_);
}

void HZXCableView::paintEvent(QPaintEvent* event) {
    ++paintCount_;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty()) {
        return;
    }
    // The size in pixels also differs after a change of the device pixel ratio.
    if (!drawnValid_ || drawn_.size() != pixels) {
        // Drawn once per change; a repaint for the views beneath (a knob turning under the cable) copies.
        if (drawn_.size() != pixels) {
            drawn_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        }
        drawn_.setDevicePixelRatio(ratio);
        // A new image holds undefined pixels and a reused one the previous drawing.
        drawn_.fill(Qt::transparent);
        QPainter painter(&drawn_);
        drawCable(painter);
        drawnValid_ = true;
        ++drawCount_;
    }
    QPainter painter(this);
    const QRect dirty = event->rect();
    // The source rectangle counts image pixels, the target the view's points: at ratio 2 a dirty
    // area of 20 by 20 at (10, 5) is copied from 40 by 40 at (20, 10).
    const QRectF source(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio);
    painter.drawImage(QRectF(dirty), drawn_, source);
}
