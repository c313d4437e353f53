/*
 * Splits one image into three colour parts using three filters that differ only in their factors.
 * The filters and ports are made once in setup; each frame then hands the same input image to all
 * three and publishes each filter object as the image of its output port. The frame hook uses the
 * filters without a check, so setup has to run first.
 */
#include "app/modules/rgb_splitter/VexelRGBSplitter.h"

#include "engine/render/HZXFilterComponentSeparator.h"

namespace {

// The three factors pick the channel: setup passes 1 for one colour and 0 for the other two, so
// (0, 1, 0) makes the filter behind "gOut".
std::shared_ptr<HZXFilterComponentSeparator> separator(const std::shared_ptr<KXContext>& context, double r, double g,
                                                       double b) {
    auto filter = KXFilter::filterWithContext<HZXFilterComponentSeparator>(context);
    filter->setRFactor(r);
    filter->setGFactor(g);
    filter->setBFactor(b);
    return filter;
}

}  // namespace

QSize VexelRGBSplitter::frameSizeForViewNumber(int viewNumber) const {
    return viewNumber == 1 ? QSize(320, 130) : QSize(0, 0);
}

// View 1 alone has a layout of its own; other existing views are left to the base class.
void VexelRGBSplitter::positionControlsInViewNumber(int viewNumber) {
    VexelModuleContainerView* view = containerView(viewNumber);
    if (!view) return;
    if (viewNumber != 1) {
        VexelModuleController::positionControlsInViewNumber(viewNumber);
        return;
    }
    addGridOfProperties(portsNamed({"signalIn", "rOut", "gOut", "bOut"}), view, 4);
    // Along the bottom, 6 above the edge: from the input out to the three outputs.
    const int top = view->height() - 6 - 18;
    // The three arrows share one top: in a view 130 high that is 130 - 6 - 18 = 106, so they span
    // 106 to 124.
    addArrow(view, HZXArrowAttachmentPoint::point(1, 1, 0), HZXArrowAttachmentPoint::point(1, 0, 1), QRect(10, top, 120, 18));
    addArrow(view, HZXArrowAttachmentPoint::point(1, 1, 0), HZXArrowAttachmentPoint::point(1, 0, 1), QRect(150, top, 49, 18));
    addArrow(view, HZXArrowAttachmentPoint::point(1, 0, 0), HZXArrowAttachmentPoint::point(1, 1, 1), QRect(257, top, 30, 18));
    addModuleNameLabelToView(view);
}

void VexelRGBSplitter::setup() {
    const auto context = kestrixContext();
    filterRSeparator_ = separator(context, 1, 0, 0);
    filterGSeparator_ = separator(context, 0, 1, 0);
    filterBSeparator_ = separator(context, 0, 0, 1);
    addPortInput(QStringLiteral("signalIn"), QStringLiteral("In"));
    addPortOutput(QStringLiteral("rOut"), QStringLiteral("R Out"))->setAccentColor(QColor::fromRgbF(0.98f, 0.44f, 0.27f, 1.0f));
    addPortOutput(QStringLiteral("gOut"), QStringLiteral("G Out"))->setAccentColor(QColor::fromRgbF(0.25f, 0.76f, 0.44f, 1.0f));
    addPortOutput(QStringLiteral("bOut"), QStringLiteral("B Out"))->setAccentColor(QColor::fromRgbF(0.41f, 0.73f, 0.96f, 1.0f));
}

void VexelRGBSplitter::setPerFrameParameters(double) {
    // The input is read once, so the three parts come from the same image within a frame.
    const auto in = portImage(QStringLiteral("signalIn"));
    filterRSeparator_->setInput(in);
    filterGSeparator_->setInput(in);
    filterBSeparator_->setInput(in);
    setPortImage(QStringLiteral("rOut"), filterRSeparator_);
    setPortImage(QStringLiteral("gOut"), filterGSeparator_);
    setPortImage(QStringLiteral("bOut"), filterBSeparator_);
}
