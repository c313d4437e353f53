/*
 * Creates the two layers as children and gives both the container's full rectangle, at setup and
 * on each resize.
 */
#include "engine/ui/HZXRackContainerView.h"

#include <QResizeEvent>

void HZXRackContainerView::setup() {
    rackView_ = new HZXRackView(this);
    rackView_->setGeometry(rect());
    overlayView_ = new HZXOverlayView(this);
    overlayView_->setGeometry(rect());
    overlayView_->raise();
}

void HZXRackContainerView::resizeEvent(QResizeEvent* event) {
    QRVNSetupView::resizeEvent(event);
    // Both pointers are null until setup() has run.
    if (rackView_) rackView_->setGeometry(rect());
    if (overlayView_) overlayView_->setGeometry(rect());
}
