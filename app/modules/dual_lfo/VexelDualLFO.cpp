/*
 * Runs two ramp oscillators, A and B, and folds each ramp into a triangle with a movable peak. The
 * static hook caches the knob values; the per-frame hook combines them with the control ports,
 * sets both ramps up, advances them, and sends the results to the output ports and the LEDs. In
 * phase mode B follows A's frequency and phase at an offset, so A has to be set up before B. The
 * hooks reach labels and LEDs only through guarded pointers posted to the main queue.
 */
#include "app/modules/dual_lfo/VexelDualLFO.h"

#include "app/modules/base/VexelPercentMappingValueLabel.h"
#include "app/modules/dual_lfo/VexelProcessorRampLFO.h"
#include "app/modules/dual_lfo/VexelSkewMorphView.h"
#include "app/modules/lfo/VexelLFORateMapping.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/model/Module.h"
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "foundation/mapping/QRVNMapping.h"
#include "foundation/utils/QRVNDispatch.h"
#include "widgets/led/QRVNLEDView.h"

#include <algorithm>
#include <cmath>

QSize VexelDualLFO::frameSizeForViewNumber(int viewNumber) const {
    if (viewNumber == 0) return {199, 206};
    if (viewNumber == 1) return {326, 196};
    return {0, 0};
}

void VexelDualLFO::setup() {
    lfoA_ = VexelProcessorRampLFO::processor();
    lfoB_ = VexelProcessorRampLFO::processor();
    mappingFreq_ = VexelLFORate::makeRateMapping();
    // Stretches a skewed ramp value from 0 … 1 to −1 … 1 for the output ports; 0.5 becomes 0.
    mappingOutput_ = QRVNMapping::mappingWithStartX(0.0, -1.0, 1.0, 1.0, 1);
    addLetter(QStringLiteral("A"));
    addLetter(QStringLiteral("B"));

    auto mode = HZXParam::paramWithName<HZXParamChoice>(QStringLiteral("controlMode"), shared_from_this());
    mode->setDisplayName(QStringLiteral("Control Mode"));
    auto modeOptions = HZXParamChoiceViewOptions::defaultOptions();
    modeOptions->labels = {QStringLiteral("Free"), QStringLiteral("Linked")};
    modeOptions->label = QStringLiteral("Control Mode");
    mode->setViewOptions(modeOptions);
    addParam(mode);

    std::shared_ptr<HZXParamScalar> phases[2];
    int i = 0;
    // These internal parameters carry the phases across a save: saveInternalParams() writes them,
    // and the end of setup starts each ramp from the stored value, or from 0 when there is none.
    for (const auto* name : {"previousPhaseA", "previousPhaseB"}) {
        auto phase = HZXParam::paramWithName<HZXParamScalar>(QString::fromLatin1(name), shared_from_this());
        phase->setIsInternal(true);
        phase->setDefaultValue(0.0);
        phase->removeControlNode();
        addParam(phase);
        phases[i++] = phase;
    }
    lfoA_->setPhase(phases[0]->getValueImmediatelyDuringSetup());
    lfoB_->setPhase(phases[1]->getValueImmediatelyDuringSetup());
}

// Adds the ports and knobs that A and B have in common, keyed by a fixed name plus the letter,
// such as "modInA". The hooks and the layout look them up by the same strings, so a name changed
// here must be changed there too.
void VexelDualLFO::addLetter(const QString& letter) {
    addPortInput(QStringLiteral("modIn%1").arg(letter), QStringLiteral("Mod In %1").arg(letter), HZXPortContentTypeControl);
    addPortInput(QStringLiteral("reset%1").arg(letter), QStringLiteral("Reset %1").arg(letter), HZXPortContentTypeControl);
    addPortOutput(QStringLiteral("out%1").arg(letter), QStringLiteral("Out %1").arg(letter), HZXPortContentTypeControl);

    auto control = addKnobParam(QStringLiteral("control%1").arg(letter), letter, 0.0, 1.0, 0.5);
    auto controlOptions = control->viewOptions();
    if (feature_check_lfo_120bpm_sync()) controlOptions->snapValues = VexelLFORate::syncSnapValues();
    // The label does not exist yet, so the maker gets the address of the member that will hold it.
    // That member lives in this module, which also holds the maker.
    QPointer<VexelDualLFOKnobValueLabel>* kept = letter == QLatin1String("A") ? &controlValueLabelA_ : &controlValueLabelB_;
    setValueLabelMaker(control, [this, kept] {
        auto* label = new VexelDualLFOKnobValueLabel(mappingFreq_, HZXControlLabelViewOptions());
        // The static hook can only switch a label that exists, so a new one takes the current mode
        // here. Only B's knob can stand for a phase offset.
        label->setInPhaseMode(kept == &controlValueLabelB_ && isInPhaseMode());
        *kept = label;
        return label;
    });

    auto skew = addKnobParam(QStringLiteral("skew%1").arg(letter), QStringLiteral("Skew %1").arg(letter), 0.0, 1.0, 0.5);
    skew->viewOptions()->showsTitleLabel = false;
    setValueLabelMaker(skew, [] { return QRVNSetupView::create<VexelSkewMorphView>(); });

    auto amount = addKnobParam(QStringLiteral("modAmount%1").arg(letter), QStringLiteral("Mod Amt %1").arg(letter), -1.0, 1.0, 0.0);
    auto amountOptions = amount->viewOptions();
    amountOptions->type = 2;
    amountOptions->deadZones = std::vector<double>{0.0};
    setValueLabelMaker(amount, [] { return VexelPercentMappingValueLabel::defaultLabel(); });
}

// Both parameters are looked up with at(), which throws on a missing name, so setup must have
// added them first.
void VexelDualLFO::saveInternalParams() {
    if (auto a = std::dynamic_pointer_cast<HZXParamScalar>(params().at(QStringLiteral("previousPhaseA")))) {
        a->saveInternalParamValue(lfoA_->phase());
    }
    if (auto b = std::dynamic_pointer_cast<HZXParamScalar>(params().at(QStringLiteral("previousPhaseB")))) {
        b->saveInternalParamValue(lfoB_->phase());
    }
}

void VexelDualLFO::setStaticParams() {
    controlA_ = scalarValue(QStringLiteral("controlA"));
    controlB_ = scalarValue(QStringLiteral("controlB"));
    skewA_ = scalarValue(QStringLiteral("skewA"));
    skewB_ = scalarValue(QStringLiteral("skewB"));
    modAmountA_ = scalarValue(QStringLiteral("modAmountA"));
    modAmountB_ = scalarValue(QStringLiteral("modAmountB"));
    mode_ = choiceValue(QStringLiteral("controlMode"));
    // The task captures a guarded copy of the pointer and not the module. If the label is deleted
    // before the main queue gets to it, the pointer reads null and the task does nothing.
    QPointer<VexelDualLFOKnobValueLabel> label = controlValueLabelB_;
    const bool phaseMode = !isInFreqMode();
    QRVNDispatch::dispatchAsyncToMainQueue([label, phaseMode] {
        if (label) label->setInPhaseMode(phaseMode);
    });
}

void VexelDualLFO::setPerFrameParameters(double) {
    const double rA = portControlValue(QStringLiteral("resetA")).value_or(0.0);
    const double rB = portControlValue(QStringLiteral("resetB")).value_or(0.0);
    // The half makes a full swing cover the knob's range from its middle: with the amount at 1 and
    // the knob at 0.5, inputs of −1 and 1 give 0 and 1. A port without a value counts as 0.
    const double mA = portControlValue(QStringLiteral("modInA")).value_or(0.0) * modAmountA_ * 0.5;
    const double mB = portControlValue(QStringLiteral("modInB")).value_or(0.0) * modAmountB_ * 0.5;
    // Knob plus modulation can leave the curve's range, so the sum is clamped: 0.8 + 0.5 is read
    // as 1.
    lfoA_->setFrequency(mappingFreq_->valueAtPosition(std::clamp(mA + controlA_, 0.0, 1.0)));
    lfoA_->setReset(rA);
    lfoB_->setReset(rB);
    if (isInFreqMode()) {
        lfoB_->setFrequency(mappingFreq_->valueAtPosition(std::clamp(mB + controlB_, 0.0, 1.0)));
    } else {
        // Here the knob and the modulation shift B's phase instead of its rate: with A at 0.7, the
        // knob at 0.5 and no modulation, B is set to 0.2. This must come before A is advanced
        // below; otherwise B would run one frame step too far ahead.
        lfoB_->setFrequency(lfoA_->frequency());
        lfoB_->setPhase(wrapPhase(float(mB + (lfoA_->phase() + controlB_))));
    }
    const double vA = lfoA_->updateForTimeElapsed(VexelLFORate::kFrameStep);
    const double sA = skewValue(vA, skewA_);
    const double vB = lfoB_->updateForTimeElapsed(VexelLFORate::kFrameStep);
    const double sB = skewValue(vB, skewB_);
    setPortControl(QStringLiteral("outA"), mappingOutput_->valueAtPosition(sA));
    setPortControl(QStringLiteral("outB"), mappingOutput_->valueAtPosition(sB));
    QPointer<QRVNLEDView> ledA = ledViewA_, ledB = ledViewB_;
    // With no LED view there is nothing to light, so no task is queued for the frame.
    if (!ledA && !ledB) return;
    QRVNDispatch::dispatchAsyncToMainQueue([ledA, ledB, sA, sB] {
        if (ledA) ledA->setBrightness(sA);
        if (ledB) ledB->setBrightness(sB);
    });
}

// Rises from 0 to 1 as the ramp reaches the threshold, then falls back to 0. With a threshold of
// 0.25, ramp values of 0.125 and 0.625 both give 0.5, and 0.25 itself gives the peak, 1.
double VexelDualLFO::skewValue(double value, double threshold) {
    if (threshold == 0.0) return 1.0 - value;
    // Without this case a ramp value of 1 would reach the last line and divide 0 by 0.
    if (threshold == 1.0) return value;
    if (value < threshold) return value / threshold;
    return 1.0 - (value - threshold) / (1.0 - threshold);
}

// Brings a phase into 0 up to but not including 1. fmod keeps the sign, so −0.25 stays −0.25 and
// becomes 0.75 after adding 1.
float VexelDualLFO::wrapPhase(float phase) {
    float wrapped = std::fmod(phase, 1.0f);
    if (wrapped < 0.0f) wrapped += 1.0f;
    // A tiny negative remainder plus 1 can round to exactly 1 in a float, which is the same point
    // as 0.
    return wrapped >= 1.0f ? 0.0f : wrapped;
}

void VexelDualLFO::upgradeModuleToPatchVersion(std::int32_t) {
    // Called before the stored version is brought up to date: patchVersion() is still the stored one.
    if (patchVersion() > 0) return;
    const auto model = modelObject();
    if (!model) return;
    // The loops run over copies of the maps, so removing entries from the model does not disturb
    // the iteration.
    const auto params = model->params();
    for (const auto& [uuid, param] : params) removeParamFromModelObject(param);
    const auto ports = model->ports();
    for (const auto& [uuid, port] : ports) removePortFromModelObject(port);
}

void VexelDualLFO::positionControlsInViewNumber(int viewNumber) {
    VexelModuleContainerView* container = containerView(viewNumber);
    if (!container) return;
    const auto param = [this](const char* name) -> std::shared_ptr<HZXProperty> {
        return params().at(QString::fromLatin1(name));
    };
    const auto port = [this](const char* name) -> std::shared_ptr<HZXProperty> { return getPort(QString::fromLatin1(name)); };
    if (viewNumber == 0) {
        // The frame grown by 20 and 10 and moved down 10: the knobs spread to the panel's edges.
        const QRectF rect = QRectF(QPointF(0, 0), QSizeF(container->size())).adjusted(-20, -10, 20, 10).translated(0, 10);
        // For the 199 by 206 view the rectangle starts at (−20, 0) and is 239 by 226, so the
        // columns centre near 59.7 and 139.3 and the rows near 75.3 and 150.7, with A on the left
        // and B on the right.
        addGridOfProperties({param("controlA"), param("controlB"), param("skewA"), param("skewB")}, container, 2, rect);
        addModuleNameLabelToView(container);
    } else if (viewNumber == 1) {
        // Two rows of four, with A's controls in the left two columns and B's mirrored in the
        // right two.
        addGridOfProperties({port("outA"), port("modInA"), port("modInB"), port("outB"), param("modAmountA"),
                             port("resetA"), port("resetB"), param("modAmountB")},
                            container, 4);
        addModuleNameLabelToView(container);
        if (QWidget* mode = params().at(QStringLiteral("controlMode"))->defaultView()) {
            mode->setParent(container);
            mode->resize(mode->sizeHint());
            mode->move(container->width() - 10 - mode->width(), 10);
        }
        // The LEDs are placed relative to the port views, so the grid must have put those into the
        // container first.
        QRVNLEDView* a = addLEDToPort(getPort(QStringLiteral("outA")));
        QRVNLEDView* b = addLEDToPort(getPort(QStringLiteral("outB")));
        for (QRVNLEDView* led : {a, b}) {
            if (led) led->setPrerenderResolution(30);
        }
        setLedViews(a, b);
        container->dontDrawBordersBottom();
    }
}
