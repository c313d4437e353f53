/*
 * Makes a layer that lets sight and mouse through, and passes its own hiding on.
 */
#include "engine/ui/HZXOverlayView.h"

HZXOverlayView::HZXOverlayView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

void HZXOverlayView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // isHidden() stays false when just an ancestor was hidden, so that case sends nothing.
    if (delegate_ && isHidden()) {
        delegate_->overlayViewWasHidden();
    }
}
