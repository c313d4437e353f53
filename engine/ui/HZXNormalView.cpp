/*
 * Draws a dashed line with four arrow heads between two points given in the widget's own
 * coordinates. Both ends are first pulled inwards by extendLine with negative distances, and the
 * shortened line then gives the angle that the heads share.
 */
#include "engine/ui/HZXNormalView.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

double angleForLine(const QLineF& line) {
    return std::atan2(line.dy(), line.dx());
}

QPointF extendLine(const QLineF& line, double distance) {
    const double length = line.length();
    // Without length there is no direction to divide out, so the end stays where it is.
    if (length == 0) {
        return line.p2();
    }
    return line.p2() + QPointF(line.dx(), line.dy()) / length * distance;
}

HZXNormalView::HZXNormalView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(0, 0);
}

void HZXNormalView::setSource(QPointF point) {
    source_ = point;
    update();
}

void HZXNormalView::setDestination(QPointF point) {
    destination_ = point;
    update();
}

QLineF HZXNormalView::drawnLine() const {
    // Reversing the line makes the source its end, the point extendLine moves. Source (0, 0) and
    // destination (100, 0) give a line from (30, 0) to (75, 0).
    const QPointF start = extendLine(QLineF(destination_, source_), -30);
    const QPointF end = extendLine(QLineF(source_, destination_), -25);
    return QLineF(start, end);
}

QPainterPath HZXNormalView::arrowHeadPathForPoint(QPointF point, double angle) {
    QPainterPath head;
    head.moveTo(-2.8, 4);
    head.lineTo(2.8, 0);
    head.lineTo(-2.8, -4);
    head.closeSubpath();
    QTransform place;
    // QTransform applies the step added last first, so the head turns about its own origin and
    // then moves to the point.
    place.translate(point.x(), point.y());
    place.rotateRadians(angle);
    return place.map(head);
}

void HZXNormalView::paintEvent(QPaintEvent*) {
    const QLineF line = drawnLine();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen dashes(QColor::fromRgbF(1, 1, 1, 0.2f), 1);
    dashes.setDashPattern({3, 4});  // in pen widths; the pen is 1 wide
    dashes.setDashOffset(0);
    painter.setPen(dashes);
    painter.drawLine(line);

    const double a = angleForLine(line);
    // The second head of each pair sits 6 points further in: for a line from x 30 to 75, at 69 and
    // 36.
    const QPointF back = extendLine(QLineF(line.p1(), line.p2()), -6);
    const QPointF ahead = extendLine(QLineF(line.p2(), line.p1()), -6);
    QPainterPath heads;
    for (QPointF at : {line.p2(), back, line.p1(), ahead}) {
        heads.addPath(arrowHeadPathForPoint(at, a));
    }
    // The group's shadow falls 2 points below it, then the heads in white.
    painter.setPen(Qt::NoPen);
    painter.fillPath(heads.translated(0, 2), QColor::fromRgbF(0, 0, 0, 0.6f));
    painter.fillPath(heads, Qt::white);
}
