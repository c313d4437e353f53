#pragma once
// Lets an output follow its input at a bounded speed per unit of elapsed time (rise and fall speeds apart;
// 0 means no limit). The time unit is the caller's. One thread at a time.

#include "foundation/processors/QRVNProcessor.h"

#include <memory>

class QRVNProcessorSlew : public QRVNProcessor {
public:
    static std::shared_ptr<QRVNProcessorSlew> processor();

    // One step over elapsedTime: moves currentValue towards input by speed x elapsedTime, snapping to the
    // input when the step would pass it; output follows currentValue.
    void update() override;
    // Steps over dt and answers the output.
    double updateForTimeElapsed(double dt);
    // Steps over now - previousTime, then previousTime := now; answers the output.
    double updateForTime(double now);
    // input equals currentValue exactly.
    bool valueIsMet() const { return input_ == currentValue_; }
    // Jumps to the value without slewing; output follows at the next step.
    void setValue(double value) { currentValue_ = value; }
    void resetValue() { setValue(0.0); }

    double input() const { return input_; }
    void setInput(double value) { input_ = value; }
    double riseSpeed() const { return riseSpeed_; }
    void setRiseSpeed(double value) { riseSpeed_ = value; }
    double fallSpeed() const { return fallSpeed_; }
    void setFallSpeed(double value) { fallSpeed_ = value; }
    double currentValue() const { return currentValue_; }
    void setCurrentValue(double value) { currentValue_ = value; }
    double output() const { return output_; }
    void setOutput(double value) { output_ = value; }
    double elapsedTime() const { return elapsedTime_; }
    void setElapsedTime(double value) { elapsedTime_ = value; }
    double previousTime() const { return previousTime_; }
    void setPreviousTime(double value) { previousTime_ = value; }

private:
    double input_ = 0.0;        // the target value
    double riseSpeed_ = 1.0;    // units per time unit while climbing; 0: no limit
    double fallSpeed_ = 1.0;    // units per time unit while falling; 0: no limit
    double currentValue_ = 0.0; // the limited value
    double output_ = 0.0;       // currentValue as of the last step
    double elapsedTime_ = 0.0;  // the time covered by the next step
    double previousTime_ = 0.0; // the time stamp of the last updateForTime
};
