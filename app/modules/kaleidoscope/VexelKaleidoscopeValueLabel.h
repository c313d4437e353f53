#pragma once
// The kaleidoscope knob's value label: the division count and the extra rotation ("4 + 45°"). Main
// thread.
#include "engine/ui/HZXControlLabelView.h"

class VexelKaleidoscopeValueLabel : public HZXControlLabelView {
public:
    using HZXControlLabelView::HZXControlLabelView;
    static VexelKaleidoscopeValueLabel* defaultLabel();
    void setScalarValue(double value) override;
};
