#pragma once
// The crossfader: blends "In A" and "In B" by the "Fade Amount" knob (-1 all A, 1 all B), scaled by a
// fade image on "Control In" when a cable feeds it (white, leaving the knob alone, otherwise; a normal
// on that port does not count). Patch panel only.
//
// Threads: setup and views on the main thread; the hooks on the render queue.
#include "app/modules/base/VexelModuleController.h"

class HZXFilterCrossfader;
class KXColor;

class VexelCrossfader : public VexelModuleController {
public:
    ~VexelCrossfader() override;
    QString displayName() const override { return QStringLiteral("Crossfader"); }
    QSize frameSizeForViewNumber(int viewNumber) const override;
    void positionControlsInViewNumber(int viewNumber) override;
    void setup() override;
    void setStaticParams() override;
    void setPerFrameParameters(double time) override;

    const std::shared_ptr<HZXFilterCrossfader>& filterCrossfader() const { return filterCrossfader_; }
    void setFilterCrossfader(std::shared_ptr<HZXFilterCrossfader> filter) { filterCrossfader_ = std::move(filter); }

private:
    std::shared_ptr<HZXFilterCrossfader> filterCrossfader_;
    std::shared_ptr<KXColor> white_;
};
