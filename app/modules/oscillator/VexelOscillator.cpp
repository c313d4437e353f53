/*
 * Runs one of three sibling modules, A, B or C, that send a generated wave or a camera image
 * through a phase, key or hue route. In setup the mappings, filters, ports and parameters are
 * created and wireRoutes connects the filters; after that, choice indices pick the path.
 * setStaticParams turns knob values into filter values and into the frequency, modulation depth
 * and correction speed that setPerFrameParameters needs to advance the phase. Changes from the
 * render side reach the widgets through blocks queued to the main thread, which hold weak
 * pointers.
 */
#include "app/modules/oscillator/VexelOscillator.h"

#include "app/look/VexelFreqKnob.h"
#include "app/look/VexelTheme.h"
#include "app/modules/base/VexelPercentMappingValueLabel.h"
#include "app/modules/oscillator/VexelOscFreqValueLabel.h"
#include "app/modules/oscillator/VexelOscModChoice.h"
#include "app/modules/oscillator/VexelOscShapeKeySwitchView.h"
#include "app/modules/oscillator/VexelSyncValueLabel.h"
#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/ui/HZXArrowView.h"
#include "engine/ui/HZXColorPicker.h"
#include "engine/ui/HZXColorPickerParamAdapter.h"

#include "app/modules/filters/VexelFilterColorizer.h"
#include "app/modules/filters/VexelFilterColorizerHueMod.h"
#include "app/modules/filters/VexelFilterKeyer.h"
#include "app/modules/filters/VexelFilterOscillator.h"
#include "app/modules/filters/VexelFilterShaper.h"
#include "engine/model/runtime/properties/HZXParamChoice.h"
#include "engine/model/runtime/properties/HZXParamHueSat.h"
#include "engine/model/runtime/rc/HZXRCAction.h"
#include "engine/model/runtime/views/HZXParamChoiceViewOptions.h"
#include "engine/model/runtime/views/HZXRCOverlayViews.h"
#include "foundation/utils/QRVNDispatch.h"
#include "foundation/mapping/QRVNMapping.h"
#include "platform/kestrix/KXChoice.h"
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilterMaxComponent.h"
#include "platform/kestrix/KXSelect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One frame of the raster, in seconds (this literal, not the exact sixtieth).
constexpr double kFrameTime = 0.016666667;
// The frame rate the sync knob snaps towards.
constexpr double kSnapRate = 59.99999880000003;

const QString kFrequency = QStringLiteral("frequency");
const QString kShape = QStringLiteral("shape");
const QString kSync = QStringLiteral("sync");
const QString kModAmount = QStringLiteral("modAmount");
const QString kFmAmount = QStringLiteral("fmAmount");
const QString kSourceMode = QStringLiteral("sourceMode");
const QString kModDest = QStringLiteral("modDest");
const QString kHue = QStringLiteral("colorizerHue");
const QString kSaturation = QStringLiteral("colorizerSaturation");
const QString kPreviousPhase = QStringLiteral("previousPhase");

// The seven segments from knob rotations to hertz.
constexpr std::array<std::array<double, 2>, 8> kFrequencyPoints = {{
    {0, 0.125}, {1, 30}, {2, 210}, {3, 1050}, {4, 3150}, {5, 24000}, {6, 33000}, {7, 3000000}}};

// Both segments meet at (0, 0) and end at −1 and 1, so a knob at 0 gives no modulation and a full
// knob gives 1. The amount knobs run from 0 to 1 and use only the upper segment.
std::shared_ptr<QRVNMapping> cubicAroundZero() {
    auto mapping = QRVNMapping::mapping();
    mapping->addSegmentWithStartX(-1, -1, 0, 0, 6);
    mapping->addSegmentWithStartX(0, 0, 1, 1, 5);
    return mapping;
}

}  // namespace

VexelOscillator::~VexelOscillator() = default;

// Returns an empty class until the theme is set up; setup then leaves the knob options' own class
// in place.
HZXKnobClass VexelOscillator::frequencyKnobClass() {
    if (!VexelTheme::isSetUp()) return {};
    return []() -> QRVNKnob* { return new VexelFreqKnob(); };
}

// Coarse alone covers 0.03515625 to 0.96484375 of the travel; the margin on each side is half the
// fine range plus half the extra-fine range, 0.03125 + 0.00390625. Three parts at 0 therefore give
// 0 rotations, three at 0.5 give 3.5 and three at 1 give 7. Nothing is clamped, so the parts have
// to lie in 0 to 1.
double VexelOscillator::rotationsForGranular(const FreqGranular& parts) {
    const double a = 0.03515625, b = 0.96484375;
    return 7.0 * ((a + (b - a) * parts.coarse) + (parts.fine - 0.5) * 0.0625 + (parts.extraFine - 0.5) * 0.0078125);
}

// Converts hue and saturation to red, green and blue factors at full brightness. Hue 1 wraps round
// to 0. Hue 0.25 at full saturation gives h = 1.5, so i = 1, f = 0.5 and the result is (0.5, 1,
// 0).
std::array<double, 3> VexelOscillator::rgbFactors(double hue, double sat) {
    if (sat == 0) return {1, 1, 1};
    const double h = std::fmod(hue * 360.0, 360.0) / 60.0;
    const double i = std::floor(h);
    const double f = h - i;
    const double p = 1 - sat, q = 1 - sat * f, t = 1 - sat * (1 - f);
    switch (int(i)) {
        case 0: return {1, t, p};
        case 1: return {q, 1, p};
        case 2: return {p, 1, t};
        case 3: return {p, q, 1};
        case 4: return {t, p, 1};
        default: return {1, p, q};
    }
}

// Moves f towards the nearest multiple of kSnapRate by the share sync. At f = 100 and sync 0.5 the
// multiples are about 60 and 120, 120 is nearer, and the result is about 110. A tie goes to the
// lower multiple, sync above 1 counts as 1, and a positive frequency below about 30 is drawn to 0.
double VexelOscillator::snappedFrequency(double f, double sync) {
    const double lo = std::floor(f / kSnapRate) * kSnapRate;
    const double hi = std::ceil(f / kSnapRate) * kSnapRate;
    const double n = (f - lo <= hi - f) ? lo : hi;
    return f + (n - f) * std::clamp(sync, 0.0, 1.0);
}

// Needs freqToRotationsMapping_ filled, so setup calls it only after both loops. 3000000 Hz comes
// out as 7, the knob's end, and 1 Hz as 0.875 ÷ 29.875, about 0.029 rotations.
std::vector<double> VexelOscillator::frequencySnapRotations() const {
    std::vector<double> rotations;
    for (double hz : {0.1, 1.0, 59.0, 119.0, 239.0, 359.0, 899.0, 5120.0, 7205.0, 10240.0, 28679.0, 28681.0, 28859.0,
                      28861.0, 1235000.0, 3000000.0}) {
        rotations.push_back(freqToRotationsMapping_->valueAtPosition(hz));
    }
    return rotations;
}

// The name is optional, and an empty one equals no string, so an unnamed oscillator gets A here
// while displayName leaves the letter out.
QString VexelOscillator::letter() const {
    const auto n = name();
    if (n == QLatin1String("oscB")) return QStringLiteral("B");
    if (n == QLatin1String("oscC")) return QStringLiteral("C");
    return QStringLiteral("A");
}

QString VexelOscillator::displayName() const {
    const auto n = name();
    if (!n) return QStringLiteral("Oscillator");
    if (*n == QLatin1String("oscA")) return QStringLiteral("Oscillator A");
    if (*n == QLatin1String("oscB")) return QStringLiteral("Oscillator B");
    return QStringLiteral("Oscillator C");
}

QSize VexelOscillator::frameSizeForViewNumber(int viewNumber) const {
    return viewNumber == 0 ? QSize(199, 521) : QSize(178, 195);
}

// Choice decides which createView builds the buttons. The labels have to keep the order of those
// buttons and of the values that choiceValue is compared with.
template <class Choice>
void VexelOscillator::addChoice(const QString& name, const QString& displayName, const QStringList& labels) {
    auto choice = HZXParam::paramWithName<Choice>(name, shared_from_this());
    choice->setDisplayName(displayName);
    auto options = HZXParamChoiceViewOptions::defaultOptions();
    options->labels = labels;
    options->defaultIndex = 0;
    options->frameSize = QSize(90, 90);
    choice->setViewOptions(options);
    addParam(choice);
}

void VexelOscillator::setup() {
    rotationsToFreqMapping_ = QRVNMapping::mapping();
    freqToRotationsMapping_ = QRVNMapping::mapping();
    // Rotations go in and hertz come out; the second loop swaps the columns, so the two mappings
    // are inverses as long as both are fed from kFrequencyPoints and both columns rise. The knob's
    // default of 1.166 gives 30 + 0.166 × 180 = 59.88 Hz.
    for (size_t i = 0; i + 1 < kFrequencyPoints.size(); ++i) {
        const auto& a = kFrequencyPoints[i];
        const auto& b = kFrequencyPoints[i + 1];
        rotationsToFreqMapping_->addSegmentWithStartX(a[0], a[1], b[0], b[1], 1);
    }
    for (size_t i = 0; i + 1 < kFrequencyPoints.size(); ++i) {
        const auto& a = kFrequencyPoints[i];
        const auto& b = kFrequencyPoints[i + 1];
        freqToRotationsMapping_->addSegmentWithStartX(a[1], a[0], b[1], b[0], 1);
    }
    modMapping_ = cubicAroundZero();
    fmMapping_ = cubicAroundZero();
    phaseCorrectionSpeedMapping_ = QRVNMapping::mapping();
    // Rises linearly from 0.1 at 0.1 Hz to 1 at 30000 Hz. The result is the share of the remaining
    // phase distance covered in a frame while sync is 1 or more.
    phaseCorrectionSpeedMapping_->addSegmentWithStartX(0.1, 0.1, 30000, 1, 1);

    const auto context = kestrixContext();
    filterOsc_ = KXFilter::filterWithContext<VexelFilterOscillator>(context);
    filterShaper_ = KXFilter::filterWithContext<VexelFilterShaper>(context);
    filterColorizer_ = KXFilter::filterWithContext<VexelFilterColorizer>(context);
    filterColorizerHueMod_ = KXFilter::filterWithContext<VexelFilterColorizerHueMod>(context);
    filterKeyer_ = KXFilter::filterWithContext<VexelFilterKeyer>(context);
    filterKeyColorizer_ = KXFilter::filterWithContext<VexelFilterColorizer>(context);
    filterHueShaper_ = KXFilter::filterWithContext<VexelFilterShaper>(context);
    filterHueColorizer_ = KXFilter::filterWithContext<VexelFilterColorizer>(context);
    filterMax_ = KXFilter::filterWithContext<KXFilterMaxComponent>(context);
    white_ = KXColor::whiteColor();
    // Passes the filter pointers into the routes, so the filters and white_ have to exist by now.
    wireRoutes();

    // With this flag down, the first frame takes its own frequency and sync state as the previous
    // ones, so the start does not count as a change.
    isAfterFirstFrame_ = false;
    freq_ = 1;
    previousCalculatedFreq_ = freq_;
    previousVerticalSync_ = false;
    fmModAmount_ = 0;

    addPortInput(QStringLiteral("modIn"), QStringLiteral("Mod In"));
    addPortInput(QStringLiteral("fmIn"), QStringLiteral("FM In"), HZXPortContentTypeControl);
    addPortInput(QStringLiteral("extIn"), QStringLiteral("Camera In"));
    addPortOutput(QStringLiteral("out"), QStringLiteral("Out"));

    auto frequency = addKnobParam(kFrequency, QStringLiteral("Frequency"), 0.0, 7.0, 1.166);
    if (auto options = frequency->viewOptions()) {
        options->type = 1;
        options->pointsPerRotation = 240;
        options->prerenderResolution = 140;
        options->snapValues = frequencySnapRotations();
        options->frameSize = QSize(150, 135);
        if (frequencyKnobClass()) options->knobClass = frequencyKnobClass();
    }
    // Remembers the three remote-control parts, because each message brings just one of them. Fine
    // and extra fine start at 0.5, where they add nothing.
    freqGranular_ = FreqGranular{frequency->getValueImmediatelyDuringSetup() / 7.0, 0.5, 0.5};
    // Weak, so that a label maker kept by a parameter does not keep the module alive; a label made
    // after the module is gone stays plain.
    std::weak_ptr<VexelOscillator> weakSelf = std::static_pointer_cast<VexelOscillator>(shared_from_this());
    setValueLabelMaker(frequency, [weakSelf]() -> QWidget* {
        auto self = weakSelf.lock();
        auto* label = new VexelOscFreqValueLabel(*HZXControlLabelViewOptions::defaultOptions());
        if (!self) return label;
        label->setRotationsToFreqMapping(self->rotationsToFreqMapping_);
        // A label can be made after the last state was posted, so it starts from the copies that
        // postFrequencyLabelState keeps.
        label->setIsVerticallySynced(self->labelVerticallySynced_);
        label->setVerticalCoefficient(self->labelVerticalCoefficient_);
        self->freqValueLabel_ = label;
        return label;
    });
    auto shape = addKnobParam(kShape, QStringLiteral("Shape"), 0.0, 1.0, 0.5);
    if (auto options = shape->viewOptions()) options->showsTitleLabel = false;
    setValueLabelMaker(shape, [weakSelf]() -> QWidget* {
        auto* view = QRVNSetupView::create<VexelOscShapeKeySwitchView>();
        view->resize(view->sizeHint());
        if (auto self = weakSelf.lock()) {
            view->setIsInKeyMode(self->choiceValue(kModDest) == ModKey);
            self->shapeGraphicLabel_ = view;
        }
        return view;
    });
    // Three ranges share this knob: below 1 the frequency is drawn towards a multiple of the frame
    // rate, from 1 the phase is also brought to rest, and exactly 2 multiplies the frequency by
    // the renderer's width.
    auto sync = addKnobParam(kSync, QStringLiteral("Sync"), 0.0, 2.0, 0.0);
    if (auto options = sync->viewOptions()) options->deadZones = std::vector<double>{1.0};
    setValueLabelMaker(sync, [] { return new VexelSyncValueLabel(*HZXControlLabelViewOptions::defaultOptions()); });
    auto modAmount = addKnobParam(kModAmount, QStringLiteral("Mod"), 0.0, 1.0, 0.0);
    setValueLabelMaker(modAmount, [mapping = modMapping_] {
        auto* label = VexelPercentMappingValueLabel::defaultLabel();
        label->setMapping(mapping);
        return label;
    });
    auto fmAmount = addKnobParam(kFmAmount, QStringLiteral("Freq Mod"), 0.0, 1.0, 0.0);
    setValueLabelMaker(fmAmount, [mapping = fmMapping_] {
        auto* label = VexelPercentMappingValueLabel::defaultLabel();
        label->setMapping(mapping);
        return label;
    });
    addChoice<VexelOscSourceChoice>(kSourceMode, QStringLiteral("Source"), {QStringLiteral("Osc"), QStringLiteral("Camera")});
    addChoice<VexelOscModChoice>(kModDest, QStringLiteral("Mod Destination"),
                                 {QStringLiteral("Phase"), QStringLiteral("Key"), QStringLiteral("Hue")});
    // Through rgbFactors these defaults come out as red for A, green for B and blue for C.
    double defaultHue = 0;
    if (name() == QLatin1String("oscB")) defaultHue = 1.0 / 3.0;
    if (name() == QLatin1String("oscC")) defaultHue = 2.0 / 3.0;
    auto hue = addKnobParam(kHue, QStringLiteral("Hue"), 0.0, 1.0, defaultHue);
    if (auto options = hue->viewOptions()) options->wrapping = true;
    addKnobParam(kSaturation, QStringLiteral("Saturation"), 0.0, 1.0, 1.0);

    // Carries the saved phase back into previousPhase_; saveInternalParams writes it. Removing the
    // control node keeps it out of the remote-control tree.
    auto phase = HZXParam::paramWithName<HZXParamScalar>(kPreviousPhase, shared_from_this());
    phase->setIsInternal(true);
    auto phaseOptions = std::make_shared<HZXControlKnobViewOptions>();
    phaseOptions->setDefaultValue(0.0);
    phase->setViewOptions(phaseOptions);
    if (auto node = phase->controlNode()) node->removeFromParent();
    addParam(phase);
    previousPhase_ = phase->getValueImmediatelyDuringSetup();
    updateVerticalCoefficient();

    // Comes last because it looks up the nodes of parameters added above.
    shapeRemoteControl();
}

void VexelOscillator::positionControlsInViewNumber(int viewNumber) {
    VexelModuleContainerView* view = containerView(viewNumber);
    if (!view) return;
    const bool isA = name() == QLatin1String("oscA");
    if (viewNumber == 0) {
        HZXModuleBorders borders = view->borders();
        borders.setShouldDrawBorderAndGutterBottom(false);
        borders.cornerRadii.bottomLeft = 1.0;
        borders.cornerRadii.bottomRight = 1.0;
        if (isA) {
            borders.setShouldDrawBorderAndGutterLeft(false);
            borders.cornerRadii.bottomLeft = 5.0;
        }
        view->setBorders(borders);

        QWidget* frequency = controlView(params().at(kFrequency));
        if (frequency) {
            frequency->setParent(view);
            frequency->setGeometry(int(std::lround((view->width() - 150) / 2.0)), 40, 150, frequency->height());
        }

        // Hue and saturation are two parameters with one widget: both get the picker as their
        // view, and the adapter connects them to it. If copyInfoToCore has already built
        // hueSatParam_, it is passed on here; otherwise the block queued there delivers it later.
        auto hue = std::dynamic_pointer_cast<HZXParamScalar>(params().at(kHue));
        auto saturation = std::dynamic_pointer_cast<HZXParamScalar>(params().at(kSaturation));
        auto* picker = QRVNSetupView::create<HZXColorPicker>(view);
        picker->setGeometry(24, 417, 65, 65);
        if (hue && saturation) {
            hue->setView(picker);
            saturation->setView(picker);
            if (auto options = hue->viewOptions()) picker->setDefaultHue(options->defaultValue.value_or(0.0));
            if (auto options = saturation->viewOptions()) picker->setDefaultSat(options->defaultValue.value_or(1.0));
            colorPickerAdapter_ = new HZXColorPickerParamAdapter(picker, hue, saturation);
            if (hueSatParam_) colorPickerAdapter_->setHueSatParam(hueSatParam_);
        }
        colorPicker_ = picker;
        if (auto node = colorizerNode_.lock()) node->setTargetView(picker);

        // QRect::bottom() is top + height − 1, hence the + 1. A knob 135 high at y 40 ends at 175,
        // the same as the fallback, which puts the buttons at 193.
        const int choicesTop = (frequency ? frequency->geometry().bottom() + 1 : 175) + 18;
        QWidget* source = controlView(params().at(kSourceMode));
        if (source) {
            source->setParent(view);
            const int h = source->sizeHint().height() > 0 ? source->sizeHint().height() : source->height();
            source->setGeometry(24, choicesTop, 74, h);
        }
        if (QWidget* destination = controlView(params().at(kModDest))) {
            destination->setParent(view);
            const int h = destination->sizeHint().height() > 0 ? destination->sizeHint().height() : destination->height();
            // Lining up the centres keeps the two buttons level even if their heights differ. In a
            // view 199 wide the source covers x 24 to 97 and the destination starts at 199 − 24 −
            // 74 = 101.
            const int centre = source ? source->geometry().center().y() : choicesTop + h / 2;
            destination->setGeometry(view->width() - 24 - 74, centre - h / 2, 74, h);
        }
        addGridOfProperties(paramsNamed({kShape, kSync, kModAmount, kFmAmount}), view, 2, QRectF(-30, 200, 259, 241));
        addModuleNameLabelToView(view);
        return;
    }
    addGridOfProperties(portsNamed({QStringLiteral("extIn"), QStringLiteral("fmIn"), QStringLiteral("modIn"), QStringLiteral("out")}),
                        view, 2);
    if (isA || name() == QLatin1String("oscB")) {
        HZXArrowView* arrow = HZXArrowView::arrowLeftToRight();
        arrow->setParent(view);
        arrow->setGeometry(view->width() - 10 - 20, 126, 20, 10);
        arrow->show();
    }
    if (isA) view->dontDrawBordersLeft();
    addModuleNameLabelToView(view);
}

void VexelOscillator::shapeRemoteControl() {
    auto moduleNode = controlNode();
    if (!moduleNode) return;
    moduleNode->setName(QStringLiteral("oscillator") + letter());
    moduleNode->setDisplayName(QStringLiteral("Oscillator ") + letter());

    if (auto frequencyNode = moduleNode->childWithName(kFrequency)) {
        // The node is out of the tree while its children are replaced: the single set action goes
        // and three graded ones come in, before the node is attached again below.
        frequencyNode->removeFromParent();
        if (auto set = frequencyNode->childWithName(QStringLiteral("set"))) set->removeFromParent();
        frequencyNode->setOverlayView(HZXRCOverlayViews::circleOverlay(102, QPointF(0, 8)));
        std::weak_ptr<VexelOscillator> weakSelf = std::static_pointer_cast<VexelOscillator>(shared_from_this());
        std::weak_ptr<HZXParam> weakParam = params().at(kFrequency);
        struct Part {
            const char* name;
            const char* display;
            std::uint64_t priority;
            double FreqGranular::*field;
        };
        for (const Part& part : {Part{"coarse", "Set Coarse", 100, &FreqGranular::coarse},
                                 Part{"fine", "Set Fine", 90, &FreqGranular::fine},
                                 Part{"extraFine", "Set Extra Fine", 80, &FreqGranular::extraFine}}) {
            auto child = frequencyNode->addChildWithName(QString::fromLatin1(part.name));
            child->setDisplayName(QString::fromLatin1(part.display));
            child->setDisplayPriority(part.priority);
            const auto field = part.field;
            child->setAction(HZXRCActionNumber::actionWithBlock([weakSelf, weakParam, field](double value) {
                auto self = weakSelf.lock();
                auto param = std::dynamic_pointer_cast<HZXParamScalar>(weakParam.lock());
                if (!self || !param) return;
                // One part changes, and the knob position is worked out afresh from the three.
                // Fine going from 0.5 to 1 moves the knob by 7 × 0.03125 = 0.21875 rotations.
                self->freqGranular_.*field = value;
                param->setValueFromRemoteControl(rotationsForGranular(self->freqGranular_));
            }));
        }
        moduleNode->addChild(frequencyNode);
    }

    auto hueNode = moduleNode->childWithName(kHue);
    auto saturationNode = moduleNode->childWithName(kSaturation);
    if (!hueNode || !saturationNode) return;
    hueNode->removeFromParent();
    hueNode->setName(QStringLiteral("hue"));
    if (auto set = hueNode->childWithName(QStringLiteral("set"))) {
        set->setDisplayName(QStringLiteral("Set Hue"));
        set->setDisplayPriority(100);
    }
    if (auto reset = hueNode->childWithName(QStringLiteral("reset"))) reset->setDisplayName(QStringLiteral("Reset Hue"));
    saturationNode->removeFromParent();
    saturationNode->setName(QStringLiteral("saturation"));
    if (auto set = saturationNode->childWithName(QStringLiteral("set"))) {
        set->setDisplayPriority(50);
        set->setDisplayName(QStringLiteral("Set Saturation"));
    }
    if (auto reset = saturationNode->childWithName(QStringLiteral("reset"))) {
        reset->setDisplayName(QStringLiteral("Reset Saturation"));
    }
    // Gives hue and saturation a common parent, so that a single overlay covers the picker they
    // share.
    auto color = HZXRCLegacyNodeAdapter::node();
    color->setDisplayName(QStringLiteral("Color"));
    color->addChild(hueNode);
    color->addChild(saturationNode);
    moduleNode->addChild(color);
    color->setOverlayView(HZXRCOverlayViews::circleOverlay(41, QPointF(0, 12.5)));
    colorizerNode_ = color;
}

void VexelOscillator::setDefaultHueValue(double hue) {
    auto param = std::dynamic_pointer_cast<HZXParamScalar>(params().at(kHue));
    param->setDefaultValue(hue);
    param->setDefaultValuesInModelObject();
    param->setValueImmediatelyDuringCreateInitPatch(hue);
    if (colorPicker_) {
        colorPicker_->setDefaultHue(hue);
        colorPicker_->valueUpdated(hue, *param);
    }
}

void VexelOscillator::saveInternalParams() {
    std::dynamic_pointer_cast<HZXParamScalar>(params().at(kPreviousPhase))->saveInternalParamValue(previousPhase_);
}

// The width enters the shown frequency, so an open label has to be told even though no knob has
// moved. The sync state is the one setStaticParams last worked out.
void VexelOscillator::rendererDimensionsChanged(double, double) {
    updateVerticalCoefficient();
    postFrequencyLabelState(isVerticallySynced_, verticalCoefficient_);
}

// The block carries copies of the two values, so the main thread does not read members that
// setStaticParams changes. It also stores them for a label made later.
void VexelOscillator::postFrequencyLabelState(bool verticallySynced, double coefficient) {
    std::weak_ptr<VexelOscillator> weakSelf = std::static_pointer_cast<VexelOscillator>(shared_from_this());
    QRVNDispatch::dispatchAsyncToMainQueue([weakSelf, verticallySynced, coefficient] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->labelVerticallySynced_ = verticallySynced;
        self->labelVerticalCoefficient_ = coefficient;
        if (auto* label = self->freqValueLabel_.data()) {
            label->setIsVerticallySynced(verticallySynced);
            label->setVerticalCoefficient(coefficient);
        }
    });
}

// While vertical sync is on, the frequency is multiplied by this: 60 Hz at a width of 1920 becomes
// 115200 Hz.
void VexelOscillator::updateVerticalCoefficient() { verticalCoefficient_ = rendererWidth(); }

void VexelOscillator::copyInfoToCore() {
    VexelModuleController::copyInfoToCore();
    auto hue = std::dynamic_pointer_cast<HZXParamScalar>(params().at(kHue));
    auto saturation = std::dynamic_pointer_cast<HZXParamScalar>(params().at(kSaturation));
    if (hue && saturation) hueSatParam_ = std::make_shared<HZXParamHueSat>(*hue, *saturation, core());
    // A swatch already shown gets the new pair on the main thread.
    std::weak_ptr<VexelOscillator> weakSelf = std::static_pointer_cast<VexelOscillator>(shared_from_this());
    std::weak_ptr<HZXParamHueSat> pair = hueSatParam_;
    QRVNDispatch::dispatchAsyncToMainQueue([weakSelf, pair] {
        if (auto self = weakSelf.lock(); self && self->colorPickerAdapter_) self->colorPickerAdapter_->setHueSatParam(pair);
    });
}

void VexelOscillator::cleanUp() {
    VexelModuleController::cleanUp();
    if (hueSatParam_) hueSatParam_->cleanUp();
}

// With the camera chosen, source_ passes over filterOsc_, so these three settings have nothing to
// act on. setStaticParams disables the same three knobs; keep the two lists alike.
bool VexelOscillator::isUsingProperty(const HZXProperty& property) const {
    const auto n = property.name();
    if ((n == kFrequency || n == kSync || n == kFmAmount) && choiceValue(kSourceMode) == SourceCamera) return false;
    return VexelModuleController::isUsingProperty(property);
}

std::optional<double> VexelOscillator::extraLikelihoodToGenerateVariationsForProperty(const HZXProperty& property) const {
    const auto n = property.name();
    if (n == kFrequency) return -0.15;
    if (n == kFmAmount) return -0.2;
    return 0.0;
}

void VexelOscillator::setStaticParams() {
    const int modDest = choiceValue(kModDest);
    const int source = choiceValue(kSourceMode);

    const bool enabled = source != SourceCamera;
    std::weak_ptr<HZXParam> weakFrequency = params().at(kFrequency), weakSync = params().at(kSync),
                            weakFm = params().at(kFmAmount);
    const bool keyMode = modDest == ModKey;
    std::weak_ptr<VexelOscillator> weakSelf = std::static_pointer_cast<VexelOscillator>(shared_from_this());
    // Enabling knobs and switching the picture concern widgets, so they are left to the main
    // queue. The weak pointers are checked there because the module may be gone by then.
    QRVNDispatch::dispatchAsyncToMainQueue([weakFrequency, weakSync, weakFm, enabled, weakSelf, keyMode] {
        for (const auto& weak : {weakFrequency, weakSync, weakFm}) {
            if (auto knob = std::dynamic_pointer_cast<HZXParamScalar>(weak.lock())) knob->setEnabled(enabled);
        }
        if (auto self = weakSelf.lock(); self && self->shapeGraphicLabel_) self->shapeGraphicLabel_->setIsInKeyMode(keyMode);
    });

    const double sync = scalarValue(kSync);
    filterOsc_->setSync(sync);
    // An exact comparison: only the knob's top end turns the vertical factor on, and a value just
    // below 2 does not.
    isVerticallySynced_ = sync == 2.0;
    postFrequencyLabelState(isVerticallySynced_, verticalCoefficient_);

    // At full knob a control value of 1 shifts the frequency by 990 Hz. Vertical sync scales that
    // shift by the same factor as the base frequency, so the depth stays in proportion.
    fmModAmount_ = fmMapping_->valueAtPosition(scalarValue(kFmAmount)) * 990.0;
    if (sync == 2.0) fmModAmount_ *= verticalCoefficient_;

    const auto frequency = std::dynamic_pointer_cast<HZXParamScalar>(params().at(kFrequency));
    freq_ = rotationsToFreqMapping_->valueAtPosition(frequency->getValueFromRenderThread());
    // The clamp is needed because freq_ can reach 3000000 while the mapping ends at 30000.
    phaseCorrectionSpeed_ = phaseCorrectionSpeedMapping_->valueAtPosition(std::clamp(freq_, 0.1, 30000.0));

    // Every route's filters get the knobs' values, whichever route is chosen: a switch draws at once.
    const double shape = scalarValue(kShape);
    filterKeyer_->setCenter(shape);
    // The lower half of the knob blends saw into triangle and the upper half triangle into sine,
    // as in the waveform picture: shape 0.25 gives factors 0.5 and 0, shape 0.75 gives 1 and 0.5.
    const double s = 2.0 * shape;
    for (const auto& shaper : {filterShaper_, filterHueShaper_}) {
        shaper->setSawTriFactor(std::min(s, 1.0));
        shaper->setTriSinFactor(s < 1.0 ? 0.0 : s - 1.0);
    }

    // The phase and key amounts follow the frequency (for the ramp); the hue amount turns the hue as set.
    const double m = scalarValue(kModAmount);
    // freq_ × kFrameTime is the number of cycles in a frame, so 600 Hz at full amount gives about
    // 10. A camera image has no such cycles, and the knob value goes in without the curve.
    const double scaled = source == SourceOsc ? modMapping_->valueAtPosition(m) * freq_ * kFrameTime : m;
    filterShaper_->setPhaseModAmount(scaled);
    filterKeyer_->setWidthModAmount(scaled);
    // On this route mod_ goes to the hue filter instead, so the shaper's phase input is constant
    // white and has no weight.
    filterHueShaper_->setPhaseModAmount(0);
    filterColorizerHueMod_->setHueModAmount(m);

    const double sat = scalarValue(kSaturation), hue = scalarValue(kHue);
    filterColorizerHueMod_->setHue(hue);
    filterColorizerHueMod_->setSaturation(sat);
    // The plain tint also colours the hue route while nothing turns the hue.
    const auto rgb = rgbFactors(hue, sat);
    for (const auto& colorizer : {filterColorizer_, filterKeyColorizer_, filterHueColorizer_}) {
        colorizer->setRFactor(rgb[0]);
        colorizer->setGFactor(rgb[1]);
        colorizer->setBFactor(rgb[2]);
    }
}

// Builds the graph once: the source select feeds two shapers and a keyer, colouring follows, and
// out_ picks one end. The alternatives are numbered by the same enumerators that choiceValue is
// compared with, so setPerFrameParameters can use the destination as an index.
void VexelOscillator::wireRoutes() {
    sourceChoice_ = std::make_shared<KXChoice>(2);
    modChoice_ = std::make_shared<KXChoice>(2);
    routeChoice_ = std::make_shared<KXChoice>(kRouteCount);
    source_ = std::make_shared<KXSelect>(sourceChoice_);
    source_->setAlternative(SourceOsc, filterOsc_);
    source_->setAlternative(SourceCamera, filterMax_);
    mod_ = std::make_shared<KXSelect>(modChoice_);  // its alternatives: the empty image, "Mod In" (each frame)

    filterShaper_->setInput(source_);
    filterShaper_->setInputPhaseMod(mod_);
    filterColorizer_->setInput(filterShaper_);
    filterKeyer_->setInput(source_);
    filterKeyer_->setWidthMod(mod_);
    filterKeyColorizer_->setInput(filterKeyer_);
    filterHueShaper_->setInput(source_);
    filterHueShaper_->setInputPhaseMod(white_);
    filterHueColorizer_->setInput(filterHueShaper_);
    filterColorizerHueMod_->setInput(filterHueShaper_);
    filterColorizerHueMod_->setInputHueMod(mod_);
    // With no modulation every pixel keeps the knobs' hue, and the plain tint draws the same colours
    // without working out a hue per pixel: the hue route's end turns with the modulation.
    hueEnd_ = std::make_shared<KXSelect>(modChoice_);
    hueEnd_->setAlternative(0, filterHueColorizer_);
    hueEnd_->setAlternative(1, filterColorizerHueMod_);
    out_ = std::make_shared<KXSelect>(routeChoice_);
    out_->setAlternative(ModPhase, filterColorizer_);
    out_->setAlternative(ModKey, filterKeyColorizer_);
    out_->setAlternative(ModHue, hueEnd_);
}

bool VexelOscillator::isModulated() const { return modChoice_ && modChoice_->index() == 1; }

// The hue route ends in a second select, so this looks through it to the filter that actually
// draws.
KXDrawable* VexelOscillator::chosenEnd() const {
    KXDrawable* end = out_ ? out_->selected() : nullptr;
    return end == hueEnd_.get() ? hueEnd_->selected() : end;
}

void VexelOscillator::setPerFrameParameters(double time) {
    setPreviousTime(time);
    double f = freq_;
    const double sync = scalarValue(kSync);
    const bool vs = sync == 2.0;
    if (!isAfterFirstFrame_) previousVerticalSync_ = vs;
    if (vs) f *= verticalCoefficient_;
    // Added after the vertical factor, because fmModAmount_ already contains it. A port without a
    // value counts as 0.
    f += portControlValue(QStringLiteral("fmIn")).value_or(0.0) * fmModAmount_;

    const double g = snappedFrequency(f, sync);
    // Below sync 1 the phase advances by the cycles that pass in a frame: from 0.25 at 90 Hz it
    // goes to about 1.75, and fmod leaves 0.75. From sync 1 the step is 0, so that the phase can
    // come to rest.
    const double step = sync < 1.0 ? g * kFrameTime : 0.0;
    double phase = std::fmod(previousPhase_ + step, 1.0);
    if (sync >= 1.0) {
        // The phase moves to the nearer whole cycle by a share of the distance: at speed 0.1, 0.8
        // becomes 0.82 and 0.3 becomes 0.27. Reaching 1 is the same as 0, since the next frame's
        // fmod folds it back.
        if (phase > 0.5) {
            phase = std::min(phase + phaseCorrectionSpeed_ * (1.0 - phase), 1.0);
        } else {
            phase = std::max(0.0, phase - phaseCorrectionSpeed_ * phase);
        }
    }
    previousPhase_ = phase;
    filterOsc_->setPhaseOffset(phase);
    filterOsc_->setFrameTime(kFrameTime);
    // The filter gets f without the snapping, alongside the sync value that setStaticParams gave
    // it; g serves only the phase step.
    filterOsc_->setFrequency(f);

    if (!isAfterFirstFrame_) previousCalculatedFreq_ = f;
    // Switching vertical sync changes the frequency by a factor of the renderer's width at once.
    // In that frame the old and new frequencies are made equal, so the filter is given no sweep
    // between the two scales.
    if (vs == previousVerticalSync_) {
        filterOsc_->setOldFrequency(previousCalculatedFreq_);
    } else {
        filterOsc_->setOldFrequency(f);
        previousVerticalSync_ = vs;
    }
    previousCalculatedFreq_ = f;

    const bool camera = choiceValue(kSourceMode) == SourceCamera;
    if (camera) filterMax_->setInput(portImage(QStringLiteral("extIn")));
    sourceChoice_->setIndex(camera ? SourceCamera : SourceOsc);
    // The empty image while the amount is 0 or nothing is plugged in; the hue route's end follows.
    auto modIn = portImage(QStringLiteral("modIn"));
    // Replacing a null image lets the test below compare with emptyImage() alone.
    if (!modIn) modIn = emptyImage();
    mod_->setAlternative(0, emptyImage());
    mod_->setAlternative(1, modIn);
    modChoice_->setIndex(scalarValue(kModAmount) > 0 && modIn != emptyImage() ? 1 : 0);
    const int destination = choiceValue(kModDest);
    // A destination other than Key or Hue falls back to the phase route, so the index has an
    // alternative behind it.
    currentRoute_ = destination == ModKey || destination == ModHue ? destination : int(ModPhase);
    routeChoice_->setIndex(size_t(currentRoute_));
    setPortImage(QStringLiteral("out"), out_);
    // Set last, since the two first-frame checks above must still see it unset.
    isAfterFirstFrame_ = true;
}
