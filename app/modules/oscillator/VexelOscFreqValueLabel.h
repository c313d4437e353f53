#pragma once
// The frequency knob's value label: the knob's rotations through the oscillator's mapping to hertz,
// times the renderer's width while vertically synced, shown as a frequency ("440Hz", "1.5kHz"). The
// oscillator sets the flag and the coefficient on the main queue. Main thread.
#include "engine/ui/HZXControlLabelView.h"

#include <memory>

class QRVNMapping;

class VexelOscFreqValueLabel : public HZXControlLabelView {
public:
    using HZXControlLabelView::HZXControlLabelView;
    void setScalarValue(double rotations) override;
    const std::shared_ptr<QRVNMapping>& rotationsToFreqMapping() const { return rotationsToFreqMapping_; }
    void setRotationsToFreqMapping(std::shared_ptr<QRVNMapping> mapping) { rotationsToFreqMapping_ = std::move(mapping); }
    bool isVerticallySynced() const { return isVerticallySynced_; }
    void setIsVerticallySynced(bool synced) { isVerticallySynced_ = synced; }
    double verticalCoefficient() const { return verticalCoefficient_; }
    void setVerticalCoefficient(double coefficient) { verticalCoefficient_ = coefficient; }

private:
    std::shared_ptr<QRVNMapping> rotationsToFreqMapping_;
    bool isVerticallySynced_ = false;
    double verticalCoefficient_ = 0;
};
