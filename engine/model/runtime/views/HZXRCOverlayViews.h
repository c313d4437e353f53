#pragma once
// The overlays parameters put over their controls for remote-control mode: a circle over a knob, a rounded
// rectangle over a choice. The remote-control interface supplies them by installing makers; until then
// none is made. Main thread.

#include <QPointF>
#include <QWidget>

#include <functional>

class HZXRCOverlayViews {
public:
    using CircleMaker = std::function<QWidget*(double circleWidth, QPointF circleOffset)>;
    using RectangleMaker = std::function<QWidget*(double borderRadius)>;

    static QWidget* circleOverlay(double circleWidth, QPointF circleOffset);
    static QWidget* rectangleOverlay(double borderRadius);
    static void setCircleMaker(CircleMaker maker);
    static void setRectangleMaker(RectangleMaker maker);
};
