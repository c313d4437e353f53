#pragma once
// One normal on the overlay: a faint dashed line from the output's socket to the input's, stopping short
// of both, with pairs of white arrow heads at each end pointing from output to input. Takes no mouse
// events. Main thread.

#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>

class HZXNormalView : public QWidget {
public:
    explicit HZXNormalView(QWidget* parent = nullptr);

    QPointF source() const { return source_; }
    void setSource(QPointF point);
    QPointF destination() const { return destination_; }
    void setDestination(QPointF point);

    // The drawn stretch: the source moved 30 points toward the destination, the destination 25 toward
    // the source.
    QLineF drawnLine() const;
    static QPainterPath arrowHeadPathForPoint(QPointF point, double angle);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF source_;
    QPointF destination_;
};

// The angle of the line's direction, radians.
double angleForLine(const QLineF& line);
// The line's end moved by the distance along the line (negative: back toward its start).
QPointF extendLine(const QLineF& line, double distance);
