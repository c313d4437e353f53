/*
 * Passes the incoming picture on unchanged: each frame hands whatever image "compositeIn" holds to
 * "compositeOut", with nothing drawn or stored in between. The port names tie the hooks together,
 * so setup has to create both ports before the layout or the per-frame hook asks for them.
 */
#include "app/modules/output/VexelOutput.h"

#include "engine/ui/HZXArrowView.h"
#include "engine/ui/HZXPanelLabelSmall.h"

QSize VexelOutput::frameSizeForViewNumber(int viewNumber) const {
    return viewNumber == 1 ? QSize(90, 196) : QSize(0, 0);
}

void VexelOutput::positionControlsInViewNumber(int viewNumber) {
    VexelModuleContainerView* view = containerView(viewNumber);
    if (!view) return;
    // Only view 1 has a panel of its own; any other number gets size 0 by 0 and the base class's
    // layout.
    if (viewNumber != 1) {
        VexelModuleController::positionControlsInViewNumber(viewNumber);
        return;
    }
    addGridOfProperties(portsNamed({"compositeIn", "compositeOut"}), view, 1);
    // The copy's route back to oscillator A: an arrow up from beside "Copy", captioned.
    const QRect arrowFrame(view->width() - 6 - 9, view->height() - 60 - 30, 9, 30);
    addArrow(view, HZXArrowAttachmentPoint::point(0, 0, 1), HZXArrowAttachmentPoint::point(1, 1, 0), arrowFrame);
    auto* caption = HZXPanelLabelSmall::labelWithText(QStringLiteral("OSC A MOD"));
    caption->setWordWrap(true);  // three short lines in its 32 points
    caption->setParent(view);
    // On a 90 by 196 panel the arrow's top is at 106, so the caption spans 71 to 106.
    const int right = arrowFrame.x() + arrowFrame.width();
    caption->setGeometry(right - 8 - 16, arrowFrame.y() - 35, 32, 35);
    caption->show();
    view->dontDrawBordersBottom();
    addModuleNameLabelToView(view);
}

void VexelOutput::setup() {
    addPortInput(QStringLiteral("compositeIn"), QStringLiteral("In"), HZXPortContentTypeImage);
    addPortOutput(QStringLiteral("compositeOut"), QStringLiteral("Copy"), HZXPortContentTypeImage);
}

void VexelOutput::setPerFrameParameters(double) {
    setPortImage(QStringLiteral("compositeOut"), portImage(QStringLiteral("compositeIn")));
}
