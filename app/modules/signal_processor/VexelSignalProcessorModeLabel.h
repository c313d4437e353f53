#pragma once
// The mode knob's value label: the name of the nearest mode ("Sum", "XOR", "Fade", "Soft Key",
// "Hard Key"), 100 by 19. Main thread.
#include "engine/ui/HZXControlLabelView.h"

class VexelSignalProcessorModeLabel : public HZXControlLabelView {
public:
    VexelSignalProcessorModeLabel();
    void setScalarValue(double value) override;
    static QString labelForValue(double value);
};
