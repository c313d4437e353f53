#pragma once
// The rotation knob's value label: the value in degrees with one decimal ("-45.0°"). Main thread.
#include "engine/ui/HZXControlLabelView.h"

class VexelDegreeValueLabel : public HZXControlLabelView {
public:
    using HZXControlLabelView::HZXControlLabelView;
    static VexelDegreeValueLabel* defaultLabel();
    static QString textForValue(double value);
    void setScalarValue(double value) override { setLabel(textForValue(value)); }
};
