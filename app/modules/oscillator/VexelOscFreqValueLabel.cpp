/*
 * Converts the knob's rotations to hertz before the vertical factor is applied; without a mapping
 * the rotations themselves count as hertz.
 */
#include "app/modules/oscillator/VexelOscFreqValueLabel.h"

#include "engine/ui/HZXFormatters.h"
#include "foundation/mapping/QRVNMapping.h"

void VexelOscFreqValueLabel::setScalarValue(double rotations) {
    double f = rotationsToFreqMapping_ ? rotationsToFreqMapping_->valueAtPosition(rotations) : rotations;
    if (isVerticallySynced_) f *= verticalCoefficient_;
    setLabel(HZXFormatters::asFrequency(f));
}
