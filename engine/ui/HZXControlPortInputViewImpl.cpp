/*
 * Paints an input jack by handing an antialiased painter to the base class's socket drawing.
 */
#include "engine/ui/HZXControlPortInputViewImpl.h"

#include <QPainter>

void HZXControlPortInputViewImpl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawPhysicalPort(painter);
}
