/*
 * Compares each input with the one from the step before, so flags describe a single step while the
 * gate persists until the opposite edge.
 */
#include "foundation/processors/QRVNProcessorEdgeDetector.h"

#include <cmath>

std::shared_ptr<QRVNProcessorEdgeDetector> QRVNProcessorEdgeDetector::processor()
{
    return std::make_shared<QRVNProcessorEdgeDetector>();
}

void QRVNProcessorEdgeDetector::update()
{
    risingEdge_ = false;
    fallingEdge_ = false;
    if (input_ == previousInput_)
        return;
    const double change = input_ - previousInput_;
    if (std::fabs(change) > threshold_) {
        if (change > 0.0)
            risingEdge_ = true;
        else
            fallingEdge_ = true;
        gate_ = change > 0.0;
    }
    // Stored even when no edge fired: with threshold 0.5, inputs 0, 0.4, 0.8 raise nothing, while
    // 0 straight to 0.8 rises.
    previousInput_ = input_;
}

void QRVNProcessorEdgeDetector::updateForInput(double input)
{
    input_ = input;
    update();
}
