#pragma once
// A ramp oscillator: a phase in [0, 1) advanced by frequency x elapsed time each step, restarted when
// its reset input rises to at least the threshold (0.1). After a reset the phase is one step, not 0.
// The dual LFO runs two. Render queue only; no allocation per step.
#include "foundation/processors/QRVNProcessor.h"
#include "foundation/processors/QRVNProcessorEdgeDetector.h"

#include <memory>

class VexelProcessorRampLFO : public QRVNProcessor {
public:
    VexelProcessorRampLFO();
    static std::shared_ptr<VexelProcessorRampLFO> processor() { return std::make_shared<VexelProcessorRampLFO>(); }

    // Feeds the reset input to the edge detector, resets on a rising edge reaching the threshold, then
    // advances the phase by elapsedTime x frequency.
    void update() override;
    // Sets the elapsed time, steps, and answers the new phase.
    double updateForTimeElapsed(double seconds);
    void triggerReset() { phase_ = 0.0; }

    double frequency() const { return frequency_; }
    void setFrequency(double hertz) { frequency_ = hertz; }
    double reset() const { return reset_; }
    void setReset(double value) { reset_ = value; }
    double threshold() const { return threshold_; }
    void setThreshold(double value) { threshold_ = value; }
    double phase() const { return phase_; }
    void setPhase(double phase) { phase_ = phase; }
    double elapsedTime() const { return elapsedTime_; }
    const std::shared_ptr<QRVNProcessorEdgeDetector>& edgeDetector() const { return edgeDetector_; }

private:
    double frequency_ = 1.0;
    double reset_ = 0.0;
    double threshold_ = 0.1;
    double phase_ = 0.0;
    double elapsedTime_ = 0.0;
    std::shared_ptr<QRVNProcessorEdgeDetector> edgeDetector_;
};
