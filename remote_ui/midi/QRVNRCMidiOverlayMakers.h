#pragma once
// The overlays the rack's parameters ask for, in the shape of the rack's overlay makers (the engine bridge
// installs them): a knob circle of the given width and y-up offset, a rectangle of the given corner
// radius. The caller owns the new view. GUI thread.

#include <QPointF>

class QWidget;

QWidget* QRVNRCMidiMakeCircleOverlay(double circleWidth, QPointF circleOffset);
QWidget* QRVNRCMidiMakeRectangleOverlay(double borderRadius);
