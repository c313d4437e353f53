/*
 * Builds rotations that leave one given point fixed. QTransform applies the call written last
 * first, so a coordinate is moved to the origin, turned and moved back.
 */
#include "engine/ui/HZXTransformHelpers.h"

QTransform HZXTransformHelpers::transformByRotatingAroundPoint(QPointF point, double radians) {
    QTransform transform;
    transform.translate(point.x(), point.y());
    transform.rotateRadians(radians);
    transform.translate(-point.x(), -point.y());
    return transform;
}

QTransform HZXTransformHelpers::transformByRotatingAroundPointByDegrees(QPointF point, double degrees) {
    QTransform transform;
    transform.translate(point.x(), point.y());
    transform.rotate(degrees);
    transform.translate(-point.x(), -point.y());
    return transform;
}
