/*
 * Runs the virtual setup() once per view, at the first Polish event unless ensureSetUp() was
 * called before.
 */
#include "foundation/views/QRVNSetupView.h"

QRVNSetupView::QRVNSetupView(QWidget* parent) : QWidget(parent) { setGeometry(0, 0, 0, 0); }

void QRVNSetupView::ensureSetUp() {
    if (setUp_)
        return;
    // Set before the call, so a setup() that leads back here does not start a second run.
    setUp_ = true;
    setup();
}

bool QRVNSetupView::event(QEvent* event) {
    if (event->type() == QEvent::Polish)
        ensureSetUp();
    return QWidget::event(event);
}
