/*
 * Fills the bounds in flat grey and leaves a one-point rim unpainted.
 */
#include "engine/ui/HZXModuleContainerView.h"

#include <QPainter>

void HZXModuleContainerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRectF(rect()).adjusted(1, 1, -1, -1), QColor::fromRgbF(0.75f, 0.75f, 0.75f, 1.0f));
}
