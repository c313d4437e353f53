#pragma once
// The dual LFO: two ramp oscillators A and B, each shaped by its skew from a falling ramp through a
// triangle to a rising ramp, on control outputs "outA" and "outB" between -1 and 1. Each has a rate
// knob, a modulation input with its amount and a reset input. In Linked mode B runs at A's rate, offset
// from A by B's knob (in cycles) plus B's modulation; B's knob label then reads as a percentage.
// Each evaluated frame advances both by one sixtieth of a second. Phases are kept in internal params.
// Setup and views on the main thread; static and per-frame hooks on the render queue; labels and LEDs
// are set on the main queue with values computed on the render queue.
#include "app/modules/base/VexelModuleController.h"

#include "app/modules/lfo/VexelLFORateMapping.h"
#include "widgets/led/QRVNLEDView.h"

#include <QPointer>

class QRVNMapping;
class VexelProcessorRampLFO;

class VexelDualLFO : public VexelModuleController {
public:
    QString displayName() const override { return QStringLiteral("Dual LFO"); }
    QSize frameSizeForViewNumber(int viewNumber) const override;
    void positionControlsInViewNumber(int viewNumber) override;
    void upgradeModuleToPatchVersion(std::int32_t patchVersion) override;
    void setup() override;
    void saveInternalParams() override;
    void setStaticParams() override;
    void setPerFrameParameters(double time) override;

    bool isInFreqMode() const { return mode_ == 0; }
    bool isInPhaseMode() const { return mode_ == 1; }
    // A triangle over v in [0, 1] peaking at the threshold: threshold 0 a falling ramp, 1 a rising ramp.
    static double skewValue(double value, double threshold);
    // Wraps a phase into [0, 1) (a negative offset counts back from 1).
    static float wrapPhase(float phase);

    const std::shared_ptr<VexelProcessorRampLFO>& lfoA() const { return lfoA_; }
    const std::shared_ptr<VexelProcessorRampLFO>& lfoB() const { return lfoB_; }
    const std::shared_ptr<QRVNMapping>& mappingFreq() const { return mappingFreq_; }
    VexelDualLFOKnobValueLabel* controlValueLabelA() const { return controlValueLabelA_.data(); }
    VexelDualLFOKnobValueLabel* controlValueLabelB() const { return controlValueLabelB_.data(); }
    QRVNLEDView* ledViewA() const { return ledViewA_.data(); }
    QRVNLEDView* ledViewB() const { return ledViewB_.data(); }
    void setLedViews(QRVNLEDView* a, QRVNLEDView* b) {
        ledViewA_ = a;
        ledViewB_ = b;
    }

private:
    void addLetter(const QString& letter);

    std::shared_ptr<VexelProcessorRampLFO> lfoA_, lfoB_;
    std::shared_ptr<QRVNMapping> mappingFreq_, mappingOutput_;
    std::int64_t mode_ = 0;
    double controlA_ = 0, controlB_ = 0, skewA_ = 0, skewB_ = 0, modAmountA_ = 0, modAmountB_ = 0;
    QPointer<VexelDualLFOKnobValueLabel> controlValueLabelA_, controlValueLabelB_;
    QPointer<QRVNLEDView> ledViewA_, ledViewB_;
};
