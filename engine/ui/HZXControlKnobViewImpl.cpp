/*
 * Builds a knob with a title and a value label sharing the strip below it, and passes between the
 * knob and a scalar parameter. A knob gesture first refreshes and reveals the value label, then
 * goes to the parameter if that still exists. Values presented by the parameter come back through
 * valueUpdated into the knob. The two labels occupy the same rectangle, so showing one means
 * hiding the other, and a one-shot timer brings the title back.
 */
#include "engine/ui/HZXControlKnobViewImpl.h"

#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/ui/HZXControlLabelView.h"
#include "engine/ui/HZXFormatters.h"
#include "widgets/knob/QRVNKnob.h"

#include <algorithm>
#include <set>

namespace {
constexpr int kLabelHeight = 20;
}

HZXControlKnobViewImpl::HZXControlKnobViewImpl(const HZXControlKnobViewOptions& options, QWidget* parent)
    : HZXControlKnobView(parent) {
    initWithViewOptions(options);
    const int width = options.frameSize.width();
    const int height = options.frameSize.height();

    HZXControlLabelViewOptions labelOptions;
    labelOptions.frameSize = QSize(width, kLabelHeight);
    titleLabel_ = new HZXControlLabelView(labelOptions, this);
    updateForNewLabel();

    // A supplied widget serves as the value label only if it is also an HZXScalarView; otherwise
    // the built-in label is made. Once accepted, it becomes a child of this view and is deleted
    // with it.
    auto* custom = options.valueLabelView.data();
    valueScalar_ = custom ? dynamic_cast<HZXScalarView*>(custom) : nullptr;
    if (custom && valueScalar_) {
        valueLabel_ = custom;
        valueLabel_->setParent(this);
        customValueLabel_ = true;
    } else {
        auto* builtIn = new HZXControlLabelView(labelOptions, this);
        valueLabel_ = builtIn;
        valueScalar_ = builtIn;
        customValueLabel_ = false;
    }
    showsTitleLabel_ = options.showsTitleLabel;

    knob_ = options.knobClass ? options.knobClass() : new QRVNKnob();
    knob_->setParent(this);
    // The knob ends where the labels begin: at height 100 it covers y 5 to 80 and the labels 80 to
    // 100. The lower bound of 0 keeps a view under 25 high from asking for a negative height.
    knob_->setGeometry(0, 5, width, std::max(0, height - 25));
    knob_->setDelegate(this);

    knob_->setMinValue(options.minValue.value_or(0.0));
    knob_->setMaxValue(options.maxValue.value_or(1.0));
    if (options.defaultValue) {
        knob_->setDefaultValue(*options.defaultValue);
    }
    // The range and default are set first, so the knob starts at its default, which is its own one
    // if the options give none.
    knob_->setValue(knob_->defaultValue());

    type_ = options.type;

    knob_->setDeadZoneWidth(options.deadZoneWidth);
    if (options.deadZones && !options.deadZones->empty()) {
        knob_->setDeadZones(std::set<double>(options.deadZones->begin(), options.deadZones->end()));
    }
    if (options.snapValues && !options.snapValues->empty()) {
        knob_->setSnapValues(std::set<double>(options.snapValues->begin(), options.snapValues->end()));
    }
    if (options.turns) {
        knob_->setTurns(*options.turns);
    }
    knob_->setWrapping(options.wrapping);
    knob_->setPointsPerRotation(options.pointsPerRotation);
    if (options.travelAngle) {
        knob_->setTravelAngle(*options.travelAngle);
    }
    knob_->setPrerenderResolution(options.prerenderResolution);

    // Needs the knob, its range and type_ in place, because the text is formatted from all three.
    updateValueLabel();
    const QRect bottom(0, height - kLabelHeight, width, kLabelHeight);
    titleLabel_->setGeometry(bottom);
    valueLabel_->setGeometry(bottom);
    if (showsTitleLabel_) {
        hideValueLabel();
    } else {
        showValueLabel();
    }
    // Children stack in the order made: title, value, then the knob on top.
    titleLabel_->raise();
    valueLabel_->raise();
    knob_->raise();
}

// The knob is a child widget, deleted by the QWidget destructor after this class's part has gone.
// Clearing its delegate and stopping the timer keeps either from calling back into a
// half-destroyed view.
HZXControlKnobViewImpl::~HZXControlKnobViewImpl() {
    valueLabelTimer_.stop();
    if (knob_) {
        knob_->setDelegate(nullptr);
    }
}

QWidget* HZXControlKnobViewImpl::knob() {
    return knob_;
}

// The title is null until the constructor has made it; a call before that does nothing, and the
// constructor calls again afterwards.
void HZXControlKnobViewImpl::updateForNewLabel() {
    if (titleLabel_) {
        titleLabel_->setLabel(label());
    }
}

// With a range of 0 to 200, a percent value of 50 reaches the formatter as 0.25; other types pass
// through unchanged.
QString HZXControlKnobViewImpl::valueText(double value) const {
    if (type_ == HZXScalarTypePercent) {
        // A percent is the share of the range; a range without span shows the value itself.
        const double span = knob_->maxValue() - knob_->minValue();
        return HZXFormatters::asScalarType(span != 0.0 ? value / span : value, type_);
    }
    return HZXFormatters::asScalarType(value, type_);
}

void HZXControlKnobViewImpl::showScalar(double value) {
    if (customValueLabel_) {
        valueScalar_->setScalarValue(value);
        return;
    }
    // The cast holds because customValueLabel_ is false only when the constructor made the label
    // itself. A custom label gets the raw number instead and does its own formatting.
    static_cast<HZXControlLabelView*>(valueLabel_)->setLabel(valueText(value));
}

void HZXControlKnobViewImpl::updateValueLabel() {
    showScalar(knob_->value());
}

void HZXControlKnobViewImpl::showValueLabel() {
    titleLabel_->setVisible(false);
    valueLabel_->setVisible(true);
}

void HZXControlKnobViewImpl::hideValueLabel() {
    if (showsTitleLabel_) {
        titleLabel_->setVisible(true);
        valueLabel_->setVisible(false);
        return;
    }
    titleLabel_->setVisible(false);
    valueLabel_->setVisible(true);
}

void HZXControlKnobViewImpl::showValueLabelWithAutohide() {
    // setValue skips the built-in label while a title is in use, so its text may be stale and is
    // refreshed before it appears.
    updateValueLabel();
    showValueLabel();
    valueLabelTimer_.start(kValueLabelHideDelay, [this] { hideValueLabel(); });
}

void HZXControlKnobViewImpl::setValue(double value) {
    knob_->setValue(value);
    // A built-in label that shares its place with a title is left alone here, so values arriving
    // without a gesture do not reformat its text.
    if (customValueLabel_ || !showsTitleLabel_) {
        showScalar(value);
    }
}

void HZXControlKnobViewImpl::setDefaultValue(double value) {
    knob_->setDefaultValue(value);
}

void HZXControlKnobViewImpl::valueUpdated(double value, HZXParamScalar&) {
    setValue(value);
}

void HZXControlKnobViewImpl::sendDragEvent(HZXParamScalarDragEvent event) {
    showValueLabelWithAutohide();
    if (auto param = param_.lock()) {
        param->handleDragEventFromUI(event);
    }
}

// Packs the knob's current value and Command key state with the phase: 0 for start, 1 for move, 2
// for end.
void HZXControlKnobViewImpl::sendPhase(std::uint8_t phase) {
    HZXParamScalarDragEvent event;
    event.phase = phase;
    event.commandKeyHeld = knob_->commandKeyHeld();
    event.value = knob_->value();
    sendDragEvent(event);
}

void HZXControlKnobViewImpl::dragStartedForKnob(QRVNKnob*) {
    sendPhase(0);
}

void HZXControlKnobViewImpl::dragMovedForKnob(QRVNKnob*) {
    sendPhase(1);
}

void HZXControlKnobViewImpl::dragEndedForKnob(QRVNKnob*) {
    sendPhase(2);
}

void HZXControlKnobViewImpl::valueResetForKnob(QRVNKnob*) {
    // The key state is read from the knob before the parameter is told, and travels with the reset
    // command.
    const bool command = knob_->commandKeyHeld();
    showValueLabelWithAutohide();
    if (auto param = param_.lock()) {
        param->resetValueFromUI(HZXParamScalarResetCommand{command});
    }
}
