#include "app/modules/trails/VexelTrails.h"

#include "app/modules/base/VexelPercentMappingValueLabel.h"

#include "app/modules/filters/VexelFilterTrails.h"
#include "foundation/mapping/QRVNMapping.h"

QSize VexelTrails::frameSizeForViewNumber(int viewNumber) const {
    if (viewNumber == 0) return {90, 90};
    if (viewNumber == 1) return {90, 196};
    return {0, 0};
}

void VexelTrails::addViewsToContainer(QWidget* container) {
    addViewsWithKnobViewInsideModule(QStringLiteral("transform"), container);
}

void VexelTrails::positionControlsInViewNumber(int viewNumber) {
    VexelModuleContainerView* view = containerView(viewNumber);
    if (!view) return;
    if (viewNumber != 1) {
        VexelModuleController::positionControlsInViewNumber(viewNumber);
        return;
    }
    addGridOfProperties(portsNamed({"in", "out"}), view, 1);
    addArrow(view, HZXArrowAttachmentPoint::point(0, 0, 1), HZXArrowAttachmentPoint::point(0, 1, 0), QRect(view->width() - 6 - 16, view->height() / 2 + 1 - 36, 16, 72));
    view->dontDrawBordersBottom();
    addModuleNameLabelToView(view);
}

void VexelTrails::setup() {
    mapping_ = QRVNMapping::mappingWithFunction(6);  // cubic out: 1 - (1 - x)^3
    filter_ = KXFilter::filterWithContext<VexelFilterTrails>(kestrixContext());
    addPortInput(QStringLiteral("in"), QStringLiteral("In"));
    addPortOutput(QStringLiteral("out"), QStringLiteral("Out"));
    auto control = addKnobParam(QStringLiteral("controlFbk"), QStringLiteral("Trails"), 0.0, 1.0, 0.0);
    setValueLabelMaker(control, [] { return VexelPercentMappingValueLabel::defaultLabel(); });
}

void VexelTrails::setStaticParams() {
    filter_->setControl(mapping_->valueAtPosition(scalarValue(QStringLiteral("controlFbk"))));
}

void VexelTrails::setPerFrameParameters(double) {
    filter_->setInput(portImage(QStringLiteral("in")));
    setPortImage(QStringLiteral("out"), filter_);
}
