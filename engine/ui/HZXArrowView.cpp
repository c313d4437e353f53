/*
 * Draws an arrow across the widget from one attachment point to another. Painting works from the
 * current width and height: the attachments become points, a straight, one-corner or two-corner
 * shaft joins them, and a triangle goes at the end. The geometry is kept with y growing upward and
 * is mirrored only when painting.
 */
#include "engine/ui/HZXArrowView.h"

#include "engine/ui/HZXTheme.h"

#include <QPainter>
#include <QPen>

using Point = HZXArrowAttachmentPoint;

HZXArrowView::HZXArrowView(HZXArrowAttachmentPoint start, HZXArrowAttachmentPoint end, QWidget* parent)
    : QWidget(parent), startPoint(start), endPoint(end), color(HZXTheme::color(QString::fromLatin1(kHZXThemePanelTextColor))) {
    setAttribute(Qt::WA_TranslucentBackground);
    resize(0, 0);
}

// The four factories centre both ends on the other axis, so each gives a straight shaft of two
// points.
HZXArrowView* HZXArrowView::arrowLeftToRight() {
    return new HZXArrowView(Point::point(Point::Horizontal, Point::Left, Point::Middle),
                            Point::point(Point::Horizontal, Point::Right, Point::Middle));
}
HZXArrowView* HZXArrowView::arrowRightToLeft() {
    return new HZXArrowView(Point::point(Point::Horizontal, Point::Right, Point::Middle),
                            Point::point(Point::Horizontal, Point::Left, Point::Middle));
}
HZXArrowView* HZXArrowView::arrowTopToBottom() {
    return new HZXArrowView(Point::point(Point::Vertical, Point::Centre, Point::Top),
                            Point::point(Point::Vertical, Point::Centre, Point::Bottom));
}
HZXArrowView* HZXArrowView::arrowBottomToTop() {
    return new HZXArrowView(Point::point(Point::Vertical, Point::Centre, Point::Bottom),
                            Point::point(Point::Vertical, Point::Centre, Point::Top));
}

// With y up, Top is the height and Bottom is 0. Comparison is by value, so an attachment equal to
// the end gets the head's correction.
QPointF HZXArrowView::pointForAttachment(const HZXArrowAttachmentPoint& a) const {
    const double w = width();
    const double h = height();
    const double x = a.horizontalAlignment == Point::Left ? 0.0 : a.horizontalAlignment == Point::Right ? w : w / 2;
    const double y = a.verticalAlignment == Point::Top ? h : a.verticalAlignment == Point::Bottom ? 0.0 : h / 2;
    return QPointF(x, y) + (a == endPoint ? arrowHeadCompensation() : arrowTailCompensation());
}

// Moves a point on an edge in by half the head's width, so the head does not stick out sideways.
// With width 100 and head width 10, a vertical arrow at Right runs at x = 95 and its head spans 90
// to 100.
QPointF HZXArrowView::arrowHeadWidthCompensationForAttachment(const HZXArrowAttachmentPoint& a) const {
    const double r = arrowHeadWidth / 2;
    if (a.primaryAxis == Point::Vertical) {
        if (a.horizontalAlignment == Point::Right) return {-r, 0};
        if (a.horizontalAlignment == Point::Left) return {r, 0};
        return {0, 0};
    }
    if (a.verticalAlignment == Point::Top) return {0, -r};
    if (a.verticalAlignment == Point::Bottom) return {0, r};
    return {0, 0};
}

QPointF HZXArrowView::arrowTailCompensation() const {
    return arrowHeadWidthCompensationForAttachment(startPoint);
}

// The corrected end is the head's base, not its tip, so the head's length is taken off too. With
// width 100 and head length 8, a Right end has its base at 92 and its tip at 100.
QPointF HZXArrowView::arrowHeadCompensation() const {
    const double l = arrowHeadLength;
    QPointF pullBack;
    if (endPoint.primaryAxis == Point::Vertical) {
        pullBack = endPoint.verticalAlignment == Point::Top ? QPointF(0, -l) : QPointF(0, l);
    } else {
        pullBack = endPoint.horizontalAlignment == Point::Right ? QPointF(-l, 0) : QPointF(l, 0);
    }
    return arrowHeadWidthCompensationForAttachment(endPoint) + pullBack;
}

// Points towards the tip, opposite to the pull-back, so the shaft runs a little way into the head
// and leaves no gap at the base.
QPointF HZXArrowView::arrowShaftCapCompensation() const {
    const double c = arrowShaftCap;
    if (endPoint.primaryAxis == Point::Vertical) {
        return endPoint.verticalAlignment == Point::Top ? QPointF(0, c) : QPointF(0, -c);
    }
    return endPoint.horizontalAlignment == Point::Right ? QPointF(c, 0) : QPointF(-c, 0);
}

QPolygonF HZXArrowView::horizontalHeadAtPoint(QPointF p, bool facingRight) const {
    // A d of -1 puts the tip on the other side and merely swaps the two base corners.
    const double d = facingRight ? 1.0 : -1.0;
    const double l = arrowHeadLength;
    const double r = arrowHeadWidth / 2;
    return QPolygonF({QPointF(p.x() + l * d, p.y()), QPointF(p.x(), p.y() - r * d), QPointF(p.x(), p.y() + r * d)});
}

QPolygonF HZXArrowView::verticalHeadAtPoint(QPointF p, bool facingUp) const {
    const double d = facingUp ? 1.0 : -1.0;
    const double l = arrowHeadLength;
    const double r = arrowHeadWidth / 2;
    return QPolygonF({QPointF(p.x(), p.y() + l * d), QPointF(p.x() - r * d, p.y()), QPointF(p.x() + r * d, p.y())});
}

QPolygonF HZXArrowView::shaftPoints() const {
    const QPointF s = pointForAttachment(startPoint);
    const QPointF e = pointForAttachment(endPoint);
    QPolygonF points;
    points << s;
    if (!startPoint.hasSamePrimaryAxisAs(endPoint)) {
        // The corner lets the shaft leave along the start's axis and arrive along the end's.
        points << (startPoint.primaryAxis == Point::Vertical ? QPointF(s.x(), e.y()) : QPointF(e.x(), s.y()));
    } else if (!startPoint.isStraightLineTo(endPoint)) {
        // Share of the way from start to end at which the shaft crosses over: between x = 0 and
        // 80, 0.5 gives 40.
        const double t = crookPlacement;
        if (startPoint.primaryAxis == Point::Vertical) {
            const double m = s.y() + (e.y() - s.y()) * t;
            points << QPointF(s.x(), m) << QPointF(e.x(), m);
        } else {
            const double m = s.x() + (e.x() - s.x()) * t;
            points << QPointF(m, s.y()) << QPointF(m, e.y());
        }
    }
    points << e + arrowShaftCapCompensation();
    return points;
}

QPolygonF HZXArrowView::headPolygon() const {
    const QPointF e = pointForAttachment(endPoint);
    if (endPoint.primaryAxis == Point::Vertical) {
        return verticalHeadAtPoint(e, endPoint.verticalAlignment == Point::Top);
    }
    return horizontalHeadAtPoint(e, endPoint.horizontalAlignment != Point::Left);
}

void HZXArrowView::paintEvent(QPaintEvent*) {
    if (!color.isValid()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // y up: mirror into the widget's top-left coordinates.
    painter.translate(0, height());
    // Together with the translation this maps y to height - y: at height 20, y = 20 lands on row
    // 0.
    painter.scale(1, -1);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(shaftPoints());
    // An outline would widen the head by half the stroke on each side, so it is filled without a
    // pen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(headPolygon());
}
