/*
 * Converts points, sizes and rectangles field by field between Qt's floating-point types and the
 * flat records, with no scaling, so a rectangle stays an origin plus width and height.
 */
#include "engine/render/display/HZXGeometry.h"

HZXPoint NSPointToHZX(QPointF point) { return hzx_point(point.x(), point.y()); }

HZXSize NSSizeToHZX(QSizeF size) { return hzx_size(size.width(), size.height()); }

HZXRect NSRectToHZX(QRectF rect) { return hzx_rect(rect.x(), rect.y(), rect.width(), rect.height()); }

QPointF NSPointFromHZX(HZXPoint point) { return QPointF(point.x, point.y); }

QSizeF NSSizeFromHZX(HZXSize size) { return QSizeF(size.width, size.height); }

QRectF NSRectFromHZX(HZXRect rect) { return QRectF(rect.x, rect.y, rect.width, rect.height); }
