/*
 * Advances a wrapped phase by frequency times elapsed time, restarting it first on a reset edge.
 */
#include "app/modules/dual_lfo/VexelProcessorRampLFO.h"

#include <cmath>

VexelProcessorRampLFO::VexelProcessorRampLFO() : edgeDetector_(QRVNProcessorEdgeDetector::processor()) {
    edgeDetector_->updateForInput(0.0);
}

void VexelProcessorRampLFO::update() {
    edgeDetector_->updateForInput(reset_);
    if (edgeDetector_->risingEdge() && reset_ >= threshold_) triggerReset();
    // At frequency 0 the period is infinite and the quotient 0, so the phase holds.
    phase_ = std::fmod(elapsedTime_ / (1.0 / frequency_) + phase_, 1.0);
}

double VexelProcessorRampLFO::updateForTimeElapsed(double seconds) {
    elapsedTime_ = seconds;
    update();
    return phase_;
}
