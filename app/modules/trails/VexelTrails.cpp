#include "app/modules/trails/VexelTrails.h"

#include "app/modules/base/VexelPercentMappingValueLabel.h"

#include "app/modules/filters/VexelFilterPassThrough.h"
#include "app/modules/filters/VexelFilterTrails.h"
#include "foundation/mapping/QRVNMapping.h"
#include "platform/kestrix/KXChoice.h"
#include "platform/kestrix/KXSelect.h"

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
    trailing_ = std::make_shared<KXChoice>(2);
    out_ = std::make_shared<KXSelect>(trailing_);
    out_->setAlternative(Trailing, filter_);
    passing_ = KXFilter::filterWithContext<VexelFilterPassThrough>(kestrixContext());
    out_->setAlternative(Passing, passing_);
    addPortInput(QStringLiteral("in"), QStringLiteral("In"));
    addPortOutput(QStringLiteral("out"), QStringLiteral("Out"));
    auto control = addKnobParam(QStringLiteral("controlFbk"), QStringLiteral("Trails"), 0.0, 1.0, 0.0);
    setValueLabelMaker(control, [] { return VexelPercentMappingValueLabel::defaultLabel(); });
}

void VexelTrails::setStaticParams() {
    filter_->setControl(mapping_->valueAtPosition(scalarValue(QStringLiteral("controlFbk"))));
}

void VexelTrails::setPerFrameParameters(double) {
    const auto in = portImage(QStringLiteral("in"));
    filter_->setInput(in);
    // On or off is a choice between the input and the filter, so that the GPU layer has the other
    // chain's program built before the knob leaves or reaches 0. While off the filter is not drawn: back
    // on, its trace starts over from the input (VexelFilterTrails). Off, the input passes through a
    // picture of its own written beside the reader's pass, as the trails' is on: the main output's copy,
    // which takes the picture at the frame's end, then reads it rather than running the chain feeding it
    // a second time. Nothing plugged in passes as nothing.
    const bool on = float(filter_->control()) > 0.0f;  // as the filter itself takes it
    passing_->setInput(in);
    trailing_->setIndex(on ? Trailing : Passing);
    setPortImage(QStringLiteral("out"), in || on ? std::shared_ptr<KXDrawable>(out_) : nullptr);
}
