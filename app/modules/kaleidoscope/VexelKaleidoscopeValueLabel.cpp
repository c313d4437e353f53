/*
 * Leaves the text to VexelKaleidoscope::labelText, so the format is changed there; each
 * defaultLabel call allocates a new label.
 */
#include "app/modules/kaleidoscope/VexelKaleidoscopeValueLabel.h"

#include "app/modules/kaleidoscope/VexelKaleidoscope.h"

VexelKaleidoscopeValueLabel* VexelKaleidoscopeValueLabel::defaultLabel() {
    return new VexelKaleidoscopeValueLabel(*HZXControlLabelViewOptions::defaultOptions());
}

void VexelKaleidoscopeValueLabel::setScalarValue(double value) { setLabel(VexelKaleidoscope::labelText(value)); }
