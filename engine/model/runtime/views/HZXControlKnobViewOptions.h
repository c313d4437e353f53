#pragma once
// Options of a knob view; also the scalar parameter's range and default. A missing minimum or maximum
// reads as 0.0 where a number is needed; a missing default means "no default".

#include "engine/model/runtime/views/HZXControlViewLook.h"
#include "engine/model/runtime/views/HZXControlViewOptions.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class HZXControlKnobViewOptions : public HZXControlViewOptions {
public:
    HZXControlKnobViewOptions() : knobClass(HZXControlViewLook::knobClass()) { frameSize = QSize(80, 84); }
    static std::shared_ptr<HZXControlKnobViewOptions> defaultOptions() {
        return std::make_shared<HZXControlKnobViewOptions>();
    }

    std::optional<double> defaultValue;
    std::optional<double> minValue;
    std::optional<double> maxValue;
    // 0 plain, 1 frequency, 2 percent, 3 time: how the value label formats the value.
    int type = 0;
    double deadZoneWidth = 0.1;
    // Values around which the knob holds still; none (or empty) keeps the widget's own.
    std::optional<std::vector<double>> deadZones;
    // Values Shift snaps to; none (or empty) keeps the widget's own.
    std::optional<std::vector<double>> snapValues;
    double pointsPerRotation = 120.0;
    unsigned prerenderResolution = 80;
    // Turns over the range and the angle swept; none keeps the widget's own.
    std::optional<double> turns;
    std::optional<double> travelAngle;
    bool wrapping = false;
    // The hosted knob's class: the theme's knob class when the options were made.
    HZXKnobClass knobClass;
    // A custom value display (a widget that is also an HZXScalarView) replacing the built-in value label;
    // the knob view built from these options takes it over. None unless set.
    QPointer<QWidget> valueLabelView;
    bool showsTitleLabel = true;

    void setDefaultValue(double value) { defaultValue = value; }
    double minValueAsNumber() const { return minValue.value_or(0.0); }
    double maxValueAsNumber() const { return maxValue.value_or(0.0); }
};
