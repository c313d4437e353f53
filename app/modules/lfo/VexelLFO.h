#pragma once
// The LFO: a sine between -1 and 1 on its control output "out", its rate set by the "Freq" knob through
// the rate curve. Each evaluated frame advances it by one sixtieth of a second whatever the frame's
// time; an LED beside the output follows it. The phase is kept in an internal param for saves.
// Setup and views on the main thread; static and per-frame hooks on the render queue; the LED is set
// on the main queue with the value computed on the render queue.
#include "app/modules/base/VexelModuleController.h"

#include "widgets/led/QRVNLEDView.h"

#include <QPointer>

class QRVNMapping;

class VexelLFO : public VexelModuleController {
public:
    QString displayName() const override { return QStringLiteral("LFO C"); }
    QSize frameSizeForViewNumber(int viewNumber) const override;
    void positionControlsInViewNumber(int viewNumber) override;
    void setup() override;
    void saveInternalParams() override;
    void setStaticParams() override;
    void setPerFrameParameters(double time) override;
    void upgradeModuleToPatchVersion(std::int32_t patchVersion) override;

    double scaledFreq() const { return scaledFreq_; }
    double previousPhase() const { return previousPhase_; }
    const std::shared_ptr<QRVNMapping>& mapping() const { return mapping_; }
    QRVNLEDView* ledView() const { return ledView_.data(); }
    void setLedView(QRVNLEDView* view) { ledView_ = view; }

private:
    double scaledFreq_ = 0;
    double previousPhase_ = 0;
    std::shared_ptr<QRVNMapping> mapping_;
    QPointer<QRVNLEDView> ledView_;
};
