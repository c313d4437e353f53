/*
 * Steps a phase on each evaluated frame and sends its sine to the control output. setup makes the
 * rate curve first, because the knob's label and setStaticParams both read it. setStaticParams
 * turns the knob position into hertz, and the per-frame hook turns that into a phase step. The
 * running phase is a member, loaded from the internal param in setup and written back by
 * saveInternalParams.
 */
#include "app/modules/lfo/VexelLFO.h"

#include "app/modules/lfo/VexelLFORateMapping.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/model/Module.h"
#include "foundation/mapping/QRVNMapping.h"
#include "foundation/utils/QRVNDispatch.h"
#include "widgets/led/QRVNLEDView.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
}

QSize VexelLFO::frameSizeForViewNumber(int viewNumber) const {
    if (viewNumber == 1) return {89, 196};
    return {0, 0};
}

void VexelLFO::setup() {
    mapping_ = VexelLFORate::makeRateMapping();
    addPortOutput(QStringLiteral("out"), QStringLiteral("Out"), HZXPortContentTypeControl);
    auto freq = addKnobParam(QStringLiteral("freq"), QStringLiteral("Freq"), 0.0, 1.0, 0.5);
    auto options = freq->viewOptions();
    options->type = 1;
    if (feature_check_lfo_120bpm_sync()) options->snapValues = VexelLFORate::syncSnapValues();
    setValueLabelMaker(freq, [mapping = mapping_] { return new VexelLFOKnobValueLabel(mapping, HZXControlLabelViewOptions()); });

    auto phase = HZXParam::paramWithName<HZXParamScalar>(QStringLiteral("previousPhase"), shared_from_this());
    phase->setIsInternal(true);
    phase->setDefaultValue(0.0);
    phase->removeControlNode();
    addParam(phase);
    previousPhase_ = phase->getValueImmediatelyDuringSetup();
}

void VexelLFO::saveInternalParams() {
    if (auto param = std::dynamic_pointer_cast<HZXParamScalar>(params().at(QStringLiteral("previousPhase")))) {
        param->saveInternalParamValue(previousPhase_);
    }
}

void VexelLFO::setStaticParams() { scaledFreq_ = mapping_->valueAtPosition(scalarValue(QStringLiteral("freq"))); }

void VexelLFO::setPerFrameParameters(double) {
    // The step is the fraction of a cycle covered in one frame: 0.5952 Hz gives about 0.00992. A
    // frequency of 0 makes the divisor infinite and the step 0, so the phase holds still.
    const double step = VexelLFORate::kFrameStep / (1.0 / scaledFreq_);
    // Wrapping keeps the phase below 1 and carries the excess over, so the sine has no jump: 0.95
    // plus a step of 0.1667 becomes 0.1167.
    const double phase = std::fmod(previousPhase_ + step, 1.0);
    const double out = std::sin(2.0 * kPi * phase);
    setPortControl(QStringLiteral("out"), out);
    previousPhase_ = phase;
    QPointer<QRVNLEDView> led = ledView_;
    if (!led) return;
    const double brightness = out * 0.5 + 0.5;
    // The LED can be destroyed between queuing and running, so the pointer is tested again on the
    // main queue.
    QRVNDispatch::dispatchAsyncToMainQueue([led, brightness] {
        if (led) led->setBrightness(brightness);
    });
}

void VexelLFO::upgradeModuleToPatchVersion(std::int32_t) {
    // Called before the stored version is brought up to date: patchVersion() is still the stored one.
    if (patchVersion() > 0) return;
    const auto model = modelObject();
    if (!model) return;
    // This is a copy of the map, since removing params from the model while walking its own map
    // could invalidate the loop.
    const auto stored = model->params();
    for (const auto& [uuid, param] : stored) removeParamFromModelObject(param);
}

void VexelLFO::positionControlsInViewNumber(int viewNumber) {
    if (viewNumber != 1) return;
    VexelModuleContainerView* view = containerView(1);
    if (!view) return;
    addGridOfProperties({getPort(QStringLiteral("out")), params().at(QStringLiteral("freq"))}, view, 1);
    if (QRVNLEDView* led = addLEDToPort(getPort(QStringLiteral("out")))) {
        led->setPrerenderResolution(30);
        ledView_ = led;
    }
    view->dontDrawBordersBottom();
    view->dontDrawBordersRight();
    HZXModuleBorders borders = view->borders();
    borders.cornerRadii.bottomRight = 5.0;
    view->setBorders(borders);
    addModuleNameLabelToView(view);
}
