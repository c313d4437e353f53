#pragma once
// The sync knob's value label (0 … 2, a dead zone at 1): "Unsynced" at 0, the drift below 1 in percent,
// "H. Sync" at 1, the vertical share above 1 in percent, "V. Sync" from 2. Main thread.
#include "engine/ui/HZXControlLabelView.h"

class VexelSyncValueLabel : public HZXControlLabelView {
public:
    using HZXControlLabelView::HZXControlLabelView;
    void setScalarValue(double value) override;
    static QString textForValue(double value);
};
