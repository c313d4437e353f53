/*
 * Turns four knobs and their control inputs into one affine matrix and sends the input picture
 * through a transform filter. Each frame, setPerFrameParameters feeds the input to both branches
 * of a select and picks one: the bare input when all params are at their defaults, otherwise the
 * filter. For the filter, the offsets go through offsetMapping_, effectiveValues applies the
 * controls, and matrixFor runs only if the result differs from stored_ or transformNeedsUpdate_ is
 * set. setup must run first, since the frame hook uses its filter, select and mapping unchecked.
 */
#include "app/modules/transform/VexelTransform.h"

#include "app/modules/base/VexelPercentMappingValueLabel.h"
#include "app/modules/transform/VexelDegreeValueLabel.h"

#include "foundation/mapping/QRVNMapping.h"
#include "foundation/utils/QRVNNumeric.h"
#include "platform/kestrix/KXChoice.h"
#include "platform/kestrix/KXFilterTransform.h"
#include "platform/kestrix/KXSelect.h"

// A connected control replaces the knob's value instead of adding to it, while an empty optional
// keeps the knob's value. A control at 0 is therefore not the same as none: an angle of 90 stays
// 90 without a control and becomes 0 with one at 0.
VexelTransform::Effective VexelTransform::effectiveValues(double angle, double scale, double offsetX, double offsetY,
                                                          std::optional<double> angleIn, std::optional<double> scaleIn,
                                                          std::optional<double> offsetXIn,
                                                          std::optional<double> offsetYIn) {
    Effective v{offsetX, offsetY, scale, angle};
    if (angleIn) {
        // Swings between -2 angle and +2 angle with the control from -1 to 1.
        const double unit = scaleValueFromRangeToRange(angle, 0.0, 360.0, 0.0, 1.0) * *angleIn * 2.0;
        // Back from turns to degrees: an angle of 90 with the control at 1 gives 90 / 360 * 1 * 2
        // = 0.5 turns, so 180. The knob's own angle is met at a control of 0.5.
        v.angle = scaleValueFromRangeToRange(unit, 0.0, 1.0, 0.0, 360.0);
    }
    if (scaleIn) {
        // Swings between 1 and the set scale.
        const double g = scale >= 1.0 ? scaleValueFromRangeToRange(scale, 1.0, 2.0, 0.0, 1.0)
                                      : scaleValueFromRangeToRange(scale, 0.25, 1.0, -0.75, 0.0);
        // Both ranges make g equal to scale - 1. A scale of 2 gives 1, 1.5 and 2 for controls of
        // -1, 0 and 1; a scale of 0.25 gives 1, 0.625 and 0.25.
        v.scale = g * (*scaleIn + 1.0) / 2.0 + 1.0;
    }
    // As with the angle, 0.5 gives the set offset and 1 doubles it: 0.25 becomes 0.5 of the frame.
    if (offsetXIn) v.offsetX = offsetX * *offsetXIn * 2.0;
    if (offsetYIn) v.offsetY = offsetY * *offsetYIn * 2.0;
    return v;
}

// The offset comes before scale and rotation, so both act on it as well. In a 200 by 100 frame
// with offsetX 0.25, scale 2 and no angle, the centre is shifted by 50, which the scale doubles to
// 100, so it lands at (200, 50).
KXAffineTransform VexelTransform::matrixFor(const Effective& v, double w, double h) {
    // The calls translate(c), rotate(-angle), scale, translate(offset), translate(-c), each acting
    // before the ones already made, so the point meets them in the opposite order.
    return KXAffineTransform::translation(-w * 0.5, -h * 0.5)
        .followedBy(KXAffineTransform::translation(w * v.offsetX, h * v.offsetY))
        .followedBy(KXAffineTransform::scaling(v.scale, v.scale))
        .followedBy(KXAffineTransform::rotationDegrees(-v.angle))
        .followedBy(KXAffineTransform::translation(w * 0.5, h * 0.5));
}

// 2 ends, 24 multiples of 30 and 16 multiples of 45 make 42. The list is not ascending and holds
// repeats: 0 comes from both loops, and 360 is there three times.
std::vector<double> VexelTransform::angleSnapValues() {
    std::vector<double> values = {-360.0, 360.0};
    for (int a = -330; a <= 360; a += 30) values.push_back(a);
    for (int a = -315; a <= 360; a += 45) values.push_back(a);
    return values;
}

std::vector<double> VexelTransform::scaleSnapValues() { return {0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2}; }

// Knob positions, taken before the curve: a knob at 0.25 shifts by 4 * 0.25^3 = 0.0625 of the
// frame.
std::vector<double> VexelTransform::offsetSnapValues() { return {-0.5, -0.25, 0, 0.25, 0.5}; }

QSize VexelTransform::frameSizeForViewNumber(int viewNumber) const {
    if (viewNumber == 0) return {199, 315};
    if (viewNumber == 1) return {242, 196};
    return {0, 0};
}

void VexelTransform::setup() {
    // Forces a matrix on the first moved frame even when the effective values equal the initial
    // stored_, as with an angle of 90 swung to 0 by its control.
    transformNeedsUpdate_ = true;
    filterTransform_ = KXFilter::filterWithContext<KXFilterTransform>(kestrixContext());
    filterTransform_->setTransform(KXAffineTransform::identity());
    moving_ = std::make_shared<KXChoice>(2);
    out_ = std::make_shared<KXSelect>(moving_);
    // Only the filter branch can be fixed here; the other one is the input itself and is set anew
    // each frame.
    out_->setAlternative(Moved, filterTransform_);
    // 4x^3 over -0.5..0.5: cubic out up to the centre, cubic in after it.
    offsetMapping_ = QRVNMapping::mapping();
    offsetMapping_->addSegmentWithStartX(-0.5, -0.5, 0.0, 0.0, 6);
    offsetMapping_->addSegmentWithStartX(0.0, 0.0, 0.5, 0.5, 5);

    addPortInput(QStringLiteral("transformIn"), QStringLiteral("In"));
    addPortOutput(QStringLiteral("transformOut"), QStringLiteral("Out"));
    addPortInput(QStringLiteral("angleIn"), QStringLiteral("Rotation"), HZXPortContentTypeControl);
    addPortInput(QStringLiteral("scaleIn"), QStringLiteral("Scale"), HZXPortContentTypeControl);
    addPortInput(QStringLiteral("offsetXIn"), QStringLiteral("Offset X"), HZXPortContentTypeControl);
    addPortInput(QStringLiteral("offsetYIn"), QStringLiteral("Offset Y"), HZXPortContentTypeControl);

    auto angle = addKnobParam(QStringLiteral("angle"), QStringLiteral("Rotate"), -180.0, 180.0, 0.0);
    auto scale = addKnobParam(QStringLiteral("scale"), QStringLiteral("Scale"), 0.25, 2.0, 1.0);
    auto offsetX = addKnobParam(QStringLiteral("offsetX"), QStringLiteral("Offset X"), -0.5, 0.5, 0.0);
    auto offsetY = addKnobParam(QStringLiteral("offsetY"), QStringLiteral("Offset Y"), -0.5, 0.5, 0.0);
    for (const auto& wrapping : {angle, offsetX, offsetY}) {
        if (auto options = wrapping->viewOptions()) {
            options->wrapping = true;
            options->travelAngle = 360.0;
        }
    }
    if (auto options = angle->viewOptions()) options->snapValues = angleSnapValues();
    if (auto options = scale->viewOptions()) options->snapValues = scaleSnapValues();
    for (const auto& offset : {offsetX, offsetY}) {
        if (auto options = offset->viewOptions()) options->snapValues = offsetSnapValues();
    }
    setValueLabelMaker(angle, [] { return VexelDegreeValueLabel::defaultLabel(); });
    for (const auto& percent : {scale, offsetX, offsetY}) {
        setValueLabelMaker(percent, [] { return VexelPercentMappingValueLabel::defaultLabel(); });
    }
}

void VexelTransform::positionControlsInViewNumber(int viewNumber) {
    VexelModuleContainerView* view = containerView(viewNumber);
    if (!view) return;
    if (viewNumber == 0) {
        // Two columns over the bounds widened by 30 and narrowed by 38 top and bottom, lifted by 40.
        const QRectF grid = QRectF(view->rect()).adjusted(-30, 38, 30, -38).translated(0, -40);
        // For the 199 by 315 view the grid starts at (-30, -2) and measures 259 by 239, so it
        // reaches past both sides of the view.
        addGridOfProperties(paramsNamed({"scale", "angle", "offsetX", "offsetY"}), view, 2, grid);
        view->dontDrawBordersBottom();
        addModuleNameLabelToView(view, QStringLiteral("Effects"));
    } else if (viewNumber == 1) {
        addGridOfProperties(portsNamed({"transformIn", "scaleIn", "angleIn", "offsetXIn", "offsetYIn", "transformOut"}),
                            view, 3);
        // Down the right edge, from the input's row to the output's: 72 by 20, centred 1 below the middle.
        addArrow(view, HZXArrowAttachmentPoint::point(0, 0, 1), HZXArrowAttachmentPoint::point(0, 1, 0), QRect(view->width() - 8 - 20, view->height() / 2 + 1 - 36, 20, 72));
        view->dontDrawBordersBottom();
        addModuleNameLabelToView(view);
    }
}

// Tells "no control" from "a control at 0", which effectiveValues treats differently. A name
// without a port counts as not connected.
std::optional<double> VexelTransform::connectedControl(const QString& name) const {
    const auto port = getPort(name);
    if (!port || !port->isConnected()) return std::nullopt;
    return port->controlValue();
}

void VexelTransform::setPerFrameParameters(double) {
    const auto in = portImage(QStringLiteral("transformIn"));
    // At identity or not is a choice between the input and the filter, so that the GPU layer has the
    // other chain's program built before the first turn and after the last. Nothing plugged in passes
    // as nothing.
    filterTransform_->setInput(in);
    out_->setAlternative(AsItIs, in);
    // Connected controls need no test here, because they cannot move a default: an angle or offset
    // of 0 stays 0 under any factor, and a scale of 1 makes g = 0 and so stays 1.
    if (allParamsAtDefaultValues()) {
        moving_->setIndex(AsItIs);
        setPortImage(QStringLiteral("transformOut"), in ? std::shared_ptr<KXDrawable>(out_) : nullptr);
        return;
    }
    const Effective values = effectiveValues(
        scalarValue(QStringLiteral("angle")), scalarValue(QStringLiteral("scale")),
        offsetMapping_->valueAtPosition(scalarValue(QStringLiteral("offsetX"))),
        offsetMapping_->valueAtPosition(scalarValue(QStringLiteral("offsetY"))), connectedControl(QStringLiteral("angleIn")),
        connectedControl(QStringLiteral("scaleIn")), connectedControl(QStringLiteral("offsetXIn")),
        connectedControl(QStringLiteral("offsetYIn")));
    // The filter keeps its matrix between frames. A frame that took the default branch above
    // leaves the flag set, so a resize during that time is still picked up here.
    if (transformNeedsUpdate_ || !(values == stored_)) {
        transform_ = matrixFor(values, rendererWidth(), rendererHeight());
        filterTransform_->setTransform(transform_);
        stored_ = values;
        transformNeedsUpdate_ = false;
    }
    moving_->setIndex(Moved);
    setPortImage(QStringLiteral("transformOut"), out_);
}

// The matrix holds pixel distances such as w * 0.5, so a new size makes it stale even when no
// value has changed.
void VexelTransform::rendererDimensionsChanged(double, double) { transformNeedsUpdate_ = true; }
