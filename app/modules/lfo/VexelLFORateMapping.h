#pragma once
// What the LFOs share: the rate curve from knob position to hertz (0.002 Hz at 0, 0.5952 Hz at 0.5,
// 10 Hz at 1, in three linear pieces), the rate knobs' snap values that land on whole divisions of a
// bar at 120 beats per minute, the fixed phase step time of one evaluated frame, and a knob value label
// that shows the rate. Labels on the main thread; the rest anywhere.
#include "engine/ui/HZXControlLabelView.h"

#include <memory>
#include <vector>

class QRVNMapping;

namespace VexelLFORate {
// Every evaluated frame advances an LFO by this time, whatever the frame's own time.
constexpr double kFrameStep = 0.016666667;
std::shared_ptr<QRVNMapping> makeRateMapping();
// The rate knob's snap values (14, ending 0 and 1): 1/256 .. 8 Hz in between.
const std::vector<double>& syncSnapValues();
}  // namespace VexelLFORate

// Shows the knob value through the module's rate curve as a frequency.
class VexelLFOKnobValueLabel : public HZXControlLabelView {
public:
    VexelLFOKnobValueLabel(std::shared_ptr<QRVNMapping> mapping, const HZXControlLabelViewOptions& options);
    void setScalarValue(double value) override;

private:
    std::shared_ptr<QRVNMapping> mapping_;
};

// The dual LFO's rate knob label: a frequency through the rate curve, or, for B in linked mode, the
// phase offset as a percentage.
class VexelDualLFOKnobValueLabel : public HZXControlLabelView {
public:
    VexelDualLFOKnobValueLabel(std::shared_ptr<QRVNMapping> mappingFreq, const HZXControlLabelViewOptions& options);
    void setScalarValue(double value) override;
    void setInPhaseMode(bool inPhaseMode);
    bool isInPhaseMode() const { return inPhaseMode_; }
    void updateLabel();

private:
    std::shared_ptr<QRVNMapping> mappingFreq_;
    bool inPhaseMode_ = false;
    double value_ = 0;
};
