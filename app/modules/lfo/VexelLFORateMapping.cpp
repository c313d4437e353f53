/*
 * Supplies the curve that turns knob positions into rates, the snap positions derived from it, and
 * the labels that display through it. The labels share ownership of the curve they are given and
 * show the plain value as a frequency when it is null.
 */
#include "app/modules/lfo/VexelLFORateMapping.h"

#include "engine/ui/HZXFormatters.h"
#include "foundation/mapping/QRVNMapping.h"

namespace VexelLFORate {

// Each segment starts at the point where the previous one ends, so the curve has no jumps; keep
// the shared ends equal when changing one. The slopes are 0.14, 1.448 and 23.15 Hz per unit, so
// position 0.8 gives 0.74 + 0.2 * 23.15 = 5.37 Hz.
std::shared_ptr<QRVNMapping> makeRateMapping() {
    auto mapping = QRVNMapping::mapping();
    mapping->addSegmentWithStartX(0.0, 0.002, 0.1, 0.016, 1);
    mapping->addSegmentWithStartX(0.1, 0.016, 0.6, 0.74, 1);
    mapping->addSegmentWithStartX(0.6, 0.74, 1.0, 10.0, 1);
    return mapping;
}

// These are knob positions, found by running the curve backwards, so they must be recomputed if a
// segment changes. For example 0.6112311 gives 0.74 + 0.0112311 * 23.15 = 1 Hz.
const std::vector<double>& syncSnapValues() {
    static const std::vector<double> values = {0,
                                               0.01361607143,
                                               0.04151785714,
                                               0.09732142857,
                                               0.110531768,
                                               0.1321132597,
                                               0.1752762431,
                                               0.261602209944751,
                                               0.434254143646409,
                                               0.6112311015,
                                               0.6544276458,
                                               0.7408207343,
                                               0.9136069114,
                                               1};
    return values;
}

}  // namespace VexelLFORate

VexelLFOKnobValueLabel::VexelLFOKnobValueLabel(std::shared_ptr<QRVNMapping> mapping,
                                               const HZXControlLabelViewOptions& options)
    : HZXControlLabelView(options), mapping_(std::move(mapping)) {}

void VexelLFOKnobValueLabel::setScalarValue(double value) {
    setLabel(HZXFormatters::asFrequency(mapping_ ? mapping_->valueAtPosition(value) : value));
    updateForNewLabel();
}

VexelDualLFOKnobValueLabel::VexelDualLFOKnobValueLabel(std::shared_ptr<QRVNMapping> mappingFreq,
                                                       const HZXControlLabelViewOptions& options)
    : HZXControlLabelView(options), mappingFreq_(std::move(mappingFreq)) {}

void VexelDualLFOKnobValueLabel::setScalarValue(double value) {
    // The value is kept so that a change of mode can redraw the label without a new value
    // arriving.
    value_ = value;
    updateLabel();
}

void VexelDualLFOKnobValueLabel::setInPhaseMode(bool inPhaseMode) {
    inPhaseMode_ = inPhaseMode;
    updateLabel();
}

// The same stored number reads differently by mode: with the rate curve, 0.5 shows as 0.5952 Hz in
// frequency mode, and as a percentage of the plain 0.5 in phase mode.
void VexelDualLFOKnobValueLabel::updateLabel() {
    if (inPhaseMode_) {
        setLabel(HZXFormatters::asPercent(value_));
    } else {
        setLabel(HZXFormatters::asFrequency(mappingFreq_ ? mappingFreq_->valueAtPosition(value_) : value_));
    }
    updateForNewLabel();
}
