/*
 * Splits one knob value into a fold count and a rotation, and routes either the input or the
 * folding filter to the output. setup builds the filter, the choice and the select, so it has to
 * run before the hooks, which use them without checking. setStaticParams stores the knob value,
 * and setPerFrameParameters picks the route from that stored value. The label, the filter's angle
 * and the coarse action take the fraction from the same helper, so the rotation shown and the one
 * rendered agree.
 */
#include "app/modules/kaleidoscope/VexelKaleidoscope.h"

#include "app/modules/kaleidoscope/VexelKaleidoscopeValueLabel.h"

#include "app/modules/filters/VexelFilterKaleidoscope.h"
#include "engine/model/runtime/rc/HZXRCAction.h"
#include "platform/kestrix/KXChoice.h"
#include "platform/kestrix/KXSelect.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The rotation part of a value, taken in single precision as the label shows it.
double rotationFraction(double value) { return double(std::fmod(float(value), 1.0f)); }

}  // namespace

QSize VexelKaleidoscope::frameSizeForViewNumber(int viewNumber) const {
    if (viewNumber == 0) return {90, 90};
    if (viewNumber == 1) return {90, 196};
    return {0, 0};
}

void VexelKaleidoscope::addViewsToContainer(QWidget* container) {
    addViewsWithKnobViewInsideModule(QStringLiteral("transform"), container);
}

// A value at or below 0 counts as 0, because converting a negative double to unsigned is
// undefined. The degrees are rounded to a whole number, so 4.999 reads "4 + 180°" and does not
// move on to 5.
QString VexelKaleidoscope::labelText(double value) {
    const unsigned count = value > 0 ? unsigned(std::floor(value)) : 0u;
    return QString::asprintf("%u + %0.0f°", count, rotationFraction(value) * 180.0);
}

// The payload picks a whole count from 0 to 15 and the current fraction is added back: 4.25 with x
// = 0.5 gives floor(7.5) + 0.25 = 7.25. The clamp matters for payloads outside 0 to 1.
double VexelKaleidoscope::coarseValue(double current, double x) {
    return std::clamp(std::floor(15.0 * x) + rotationFraction(current), 0.0, 16.0);
}

// The factor just below 1 keeps a full payload inside the current count: 4.25 with x = 1 gives
// 4.999999, where a plain 1 would give 5 and drop the rotation to 0. A current value of 16 stays
// at 16 through the clamp.
double VexelKaleidoscope::fineValue(double current, double x) {
    return std::clamp(std::floor(current) + 0.999999 * x, 0.0, 16.0);
}

std::vector<double> VexelKaleidoscope::snapValues() {
    std::vector<double> values;
    for (int i = 0; i <= 15; ++i) {
        values.push_back(i);
        values.push_back(i + 0.5);
    }
    // These finer stops follow the wholes and halves, so the list as a whole is not ascending, and
    // 5.5 occurs in both parts. The sixths are steps of 30 degrees: 3 + 1/6 is three divisions
    // turned by 30.
    for (double v : {1.25, 1.75, 2.25, 2.75, 3 + 1.0 / 6, 3 + 1.0 / 3, 3 + 2.0 / 3, 3 + 5.0 / 6, 4.25, 4.75, 5.1, 5.3,
                     5.5, 5.7, 5.9, 6 + 1.0 / 6, 6 + 1.0 / 3, 6 + 2.0 / 3, 6 + 5.0 / 6, 16.0}) {
        values.push_back(v);
    }
    return values;
}

void VexelKaleidoscope::positionControlsInViewNumber(int viewNumber) {
    VexelModuleContainerView* view = containerView(viewNumber);
    if (!view) return;
    if (viewNumber != 1) {
        VexelModuleController::positionControlsInViewNumber(viewNumber);
        return;
    }
    addGridOfProperties(portsNamed({"kscopeIn", "kscopeOut"}), view, 1);
    // The arrow hugs the right edge with a gap of 6 and is centred one pixel below the middle: in
    // a view 196 high it starts at 196 / 2 + 1 - 36 = 63.
    addArrow(view, HZXArrowAttachmentPoint::point(0, 0, 1), HZXArrowAttachmentPoint::point(0, 1, 0), QRect(view->width() - 6 - 16, view->height() / 2 + 1 - 36, 16, 72));
    view->dontDrawBordersBottom();
    addModuleNameLabelToView(view);
}

void VexelKaleidoscope::setup() {
    centerNeedsUpdate_ = true;
    filterKScope_ = KXFilter::filterWithContext<VexelFilterKaleidoscope>(kestrixContext());
    folding_ = std::make_shared<KXChoice>(2);
    out_ = std::make_shared<KXSelect>(folding_);
    // The filter object stays the same, so the folded route is set once here. The unfolded route
    // is the input image, which can change, and is set per frame.
    out_->setAlternative(Folded, filterKScope_);
    addPortInput(QStringLiteral("kscopeIn"), QStringLiteral("In"));
    addPortOutput(QStringLiteral("kscopeOut"), QStringLiteral("Out"));
    auto divisions = addKnobParam(QStringLiteral("divisions"), QStringLiteral("K. Scope"), 0.0, 16.0, 0.0);
    if (auto options = divisions->viewOptions()) {
        options->turns = 16.0;
        options->travelAngle = 360.0;
        options->pointsPerRotation = 60.0;
        options->snapValues = snapValues();
    }
    setValueLabelMaker(divisions, [] { return VexelKaleidoscopeValueLabel::defaultLabel(); });
    setupRemoteControlNodes(divisions);
}

void VexelKaleidoscope::setupRemoteControlNodes(const std::shared_ptr<HZXParamScalarSnapshots>& param) {
    const auto node = param->controlNode();
    if (!node) return;
    if (auto set = node->childWithName(QStringLiteral("set"))) {
        set->setDisplayPriority(80);
        set->setDisplayName(QStringLiteral("Set Total Value"));
    }
    // The action is stored under the param's own node, so strong pointers here could keep the
    // module and the param alive through it. An action that arrives after either is gone does
    // nothing.
    std::weak_ptr<HZXModuleController> weakModule = weak_from_this();
    std::weak_ptr<HZXParamScalarSnapshots> weakParam = param;
    auto addAction = [&](const QString& name, const QString& displayName, std::uint64_t priority,
                         double (*change)(double, double)) {
        auto child = node->addChildWithName(name);
        child->setDisplayPriority(priority);
        child->setDisplayName(displayName);
        // The inner block outlives this function and so captures by value, while the outer lambda
        // may capture by reference because it is called only below. The current value is read when
        // the action fires, so each change builds on the latest one.
        child->setAction(HZXRCActionNumber::actionWithBlock([weakModule, weakParam, change](double x) {
            const auto module = weakModule.lock();
            const auto param = weakParam.lock();
            if (!module || !param) return;
            param->setValueFromRemoteControl(change(param->getValueFromRenderThread(), x));
        }));
    };
    addAction(QStringLiteral("coarse"), QStringLiteral("Set Divisions"), 100, &VexelKaleidoscope::coarseValue);
    addAction(QStringLiteral("fine"), QStringLiteral("Set Rotations"), 90, &VexelKaleidoscope::fineValue);
}

void VexelKaleidoscope::setStaticParams() {
    kScopeDivisions_ = scalarValue(QStringLiteral("divisions"));
    // The filter receives the whole value as its count, fraction included, and the fraction again
    // as an angle in radians: 4.25 gives a count of 4.25 and an angle of pi / 4.
    filterKScope_->setCount(kScopeDivisions_);
    filterKScope_->setAngle(rotationFraction(kScopeDivisions_) * kPi);
}

void VexelKaleidoscope::setPerFrameParameters(double) {
    const auto in = portImage(QStringLiteral("kscopeIn"));
    filterKScope_->setInput(in);
    if (centerNeedsUpdate_) {
        filterKScope_->setCenter(rendererWidth() * 0.5, rendererHeight() * 0.5);
        centerNeedsUpdate_ = false;
    }
    // Folded or not is a choice between the input and the filter, so that the GPU layer has the other
    // chain's program built before the knob leaves or reaches 0. Nothing plugged in passes as nothing.
    out_->setAlternative(Unfolded, in);
    folding_->setIndex(kScopeDivisions_ > 0.0 ? Folded : Unfolded);
    // Null goes out only when nothing is plugged in and the knob is at 0. Above 0 the select goes
    // out even without an input, and the filter then has a null input.
    setPortImage(QStringLiteral("kscopeOut"), in || kScopeDivisions_ > 0.0 ? std::shared_ptr<KXDrawable>(out_) : nullptr);
}

// Only marks the centre as stale; the next frame recomputes it from the renderer's size. Both run
// on the render queue, so the flag needs no lock.
void VexelKaleidoscope::rendererDimensionsChanged(double, double) { centerNeedsUpdate_ = true; }
