#pragma once
// Options of a knob view; also the scalar parameter's range and default. A missing minimum or maximum
// reads as 0.0 where a number is needed; a missing default means "no default".

#include "engine/model/runtime/views/HZXControlViewOptions.h"

#include <memory>
#include <optional>

class HZXControlKnobViewOptions : public HZXControlViewOptions {
public:
    HZXControlKnobViewOptions() { frameSize = QSize(80, 84); }
    static std::shared_ptr<HZXControlKnobViewOptions> defaultOptions() {
        return std::make_shared<HZXControlKnobViewOptions>();
    }

    std::optional<double> defaultValue;
    std::optional<double> minValue;
    std::optional<double> maxValue;
    // 0 plain, 1 frequency, 2 percent, 3 time: how the value label formats the value.
    int type = 0;
    double deadZoneWidth = 0.1;
    double pointsPerRotation = 120.0;
    unsigned prerenderResolution = 80;
    bool wrapping = false;
    bool showsTitleLabel = true;

    void setDefaultValue(double value) { defaultValue = value; }
    double minValueAsNumber() const { return minValue.value_or(0.0); }
    double maxValueAsNumber() const { return maxValue.value_or(0.0); }
};
