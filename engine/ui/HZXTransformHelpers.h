#pragma once
// Rotations about a point, for drawing dials and jacks: translate to the point, rotate, translate back.

#include <QPointF>
#include <QTransform>

class HZXTransformHelpers {
public:
    HZXTransformHelpers() = delete;
    static QTransform transformByRotatingAroundPoint(QPointF point, double radians);
    static QTransform transformByRotatingAroundPointByDegrees(QPointF point, double degrees);
};
