#pragma once
// Turns a changing value into one-step rising and falling edge flags and a gate. The threshold applies to the
// change within one step, so a slow drift never produces an edge however far it goes. The dual LFO's ramp
// drives one with its reset input. One thread at a time.

#include "foundation/processors/QRVNProcessor.h"

#include <memory>

class QRVNProcessorEdgeDetector : public QRVNProcessor {
public:
    static std::shared_ptr<QRVNProcessorEdgeDetector> processor();

    // Clears both edge flags; when the input changed since the last change by more than the threshold (in
    // absolute value) raises the rising or falling flag and sets the gate; remembers the input.
    void update() override;
    // Sets the input, then steps.
    void updateForInput(double input);

    double input() const { return input_; }
    void setInput(double value) { input_ = value; }
    double threshold() const { return threshold_; }
    void setThreshold(double value) { threshold_ = value; }
    bool risingEdge() const { return risingEdge_; }
    void setRisingEdge(bool value) { risingEdge_ = value; }
    bool fallingEdge() const { return fallingEdge_; }
    void setFallingEdge(bool value) { fallingEdge_ = value; }
    double previousInput() const { return previousInput_; }
    void setPreviousInput(double value) { previousInput_ = value; }
    // True after a rising edge, false after a falling edge; steps without an edge leave it.
    bool gate() const { return gate_; }

private:
    double input_ = 0.0;
    double threshold_ = 0.0;     // a change must be strictly larger than this to count
    bool risingEdge_ = false;    // true for the one step that saw a rising edge
    bool fallingEdge_ = false;   // true for the one step that saw a falling edge
    double previousInput_ = 0.0; // the input as of the last step in which it changed
    bool gate_ = false;
};
