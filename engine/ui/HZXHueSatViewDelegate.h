#pragma once
// Who hears of drags in a hue/saturation field. Locations are in the field's own coordinates with y
// measured upwards (0 at the bottom edge). Main thread.

#include <QPointF>

class HZXHueSatView;
class QMouseEvent;

class HZXHueSatViewDelegate {
public:
    virtual ~HZXHueSatViewDelegate() = default;
    virtual void handlePopupDragStart(HZXHueSatView& view, QMouseEvent* event, QPointF location) = 0;
    virtual void handlePopupDragUpdate(HZXHueSatView& view, QMouseEvent* event, QPointF location) = 0;
    virtual void handlePopupDragEnd(HZXHueSatView& view, QMouseEvent* event, QPointF location) = 0;
};
