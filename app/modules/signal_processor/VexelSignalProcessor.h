#pragma once
// The signal processor: combines "In A" and "In B" into "Out" by one continuous "Mode" knob from 0 to 4
// (Sum, XOR, Fade, Soft Key, Hard Key, neighbours mixed in between), after scaling each input by its
// "Amp" knob (negative inverts). An input with no cable reads as white. One GPU pass of its filter.
// Setup and views on the main thread; static and per-frame hooks on the render queue.
#include "app/modules/base/VexelModuleController.h"

class KXColor;
class VexelFilterProcessor;

class VexelSignalProcessor : public VexelModuleController {
public:
    QString displayName() const override { return QStringLiteral("Signal Processor"); }
    QSize frameSizeForViewNumber(int viewNumber) const override;
    void positionControlsInViewNumber(int viewNumber) override;
    void upgradeModuleToPatchVersion(std::int32_t patchVersion) override;
    void setup() override;
    void setStaticParams() override;
    void setPerFrameParameters(double time) override;

    // The mode knob's labels, index by index.
    static const QStringList& modeLabels();

    const std::shared_ptr<VexelFilterProcessor>& filterProcessor() const { return filterProcessor_; }
    double modeOffset() const { return modeOffset_; }

private:
    std::shared_ptr<VexelFilterProcessor> filterProcessor_;
    std::shared_ptr<KXColor> whiteColor_;
    double modeOffset_ = 0;
};
