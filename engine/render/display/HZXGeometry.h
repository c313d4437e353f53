// Windowing geometry to and from the flat interface's records (HZXPoint, HZXSize, HZXRect). The
// windowing side is Qt's floating-point geometry; no coordinate flip is made here.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "engine/core/hzx_records.h"

HZXPoint NSPointToHZX(QPointF point);
HZXSize NSSizeToHZX(QSizeF size);
HZXRect NSRectToHZX(QRectF rect);
QPointF NSPointFromHZX(HZXPoint point);
QSizeF NSSizeFromHZX(HZXSize size);
QRectF NSRectFromHZX(HZXRect rect);
