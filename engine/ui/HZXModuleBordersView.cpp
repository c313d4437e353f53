/*
 * Paints the border over the full widget after the base painting, using the object that setup
 * creates.
 */
#include "engine/ui/HZXModuleBordersView.h"

#include <QPainter>

void HZXModuleBordersView::setup() {
    borders_ = std::make_unique<HZXModuleBorders>();
}

void HZXModuleBordersView::paintEvent(QPaintEvent* event) {
    QRVNSetupView::paintEvent(event);
    if (!borders_) {
        return;
    }
    QPainter painter(this);
    borders_->drawBordersInRect(painter, QRectF(rect()), this);
}
