/*
 * Turns the knob's raw value into label text, so a curve set after the last value shows only when
 * the next value arrives.
 */
#include "app/modules/base/VexelPercentMappingValueLabel.h"

#include "engine/ui/HZXFormatters.h"
#include "foundation/mapping/QRVNMapping.h"

VexelPercentMappingValueLabel* VexelPercentMappingValueLabel::defaultLabel() {
    return new VexelPercentMappingValueLabel(*HZXControlLabelViewOptions::defaultOptions());
}

void VexelPercentMappingValueLabel::setScalarValue(double value) {
    if (mapping_) value = mapping_->valueAtPosition(value);
    setLabel(HZXFormatters::asPercent(value));
}
