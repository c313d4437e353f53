#pragma once
// The small triangles of the popup's navigation (8 by 12 points, filled with one colour), pointing left
// (back) or right (into a page). Stateless.

#include <QColor>
#include <QImage>

QImage QRVNRCTriangleLeftWithColor(const QColor& color);
QImage QRVNRCTriangleRightWithColor(const QColor& color);
