#pragma once
// The mixer: three images, each with a level, combined three ways at once: a layered key ("Layer": C
// over B over A, a layer showing where it passes a threshold that falls as its level rises), a YUV
// recombination ("YUV") and the per-pixel maximum ("Max"). A level of exactly 0 gives black and
// exactly 1 the input itself, with no fader pass. Its three level knobs sit in the oscillators' knob
// panels (views 0 to 2); view 3 is the patch panel.
//
// Threads: setup and views on the main thread; the hooks on the render queue.
#include "app/modules/base/VexelModuleController.h"

class HZXFilterMax3;
class KXFilterFader;
class VexelFilterLayer;
class VexelFilterYUVCombiner;

class VexelMixer : public VexelModuleController {
public:
    ~VexelMixer() override;
    int numberOfViews() const override { return 4; }
    QString displayName() const override { return QStringLiteral("Mixer"); }
    QSize frameSizeForViewNumber(int viewNumber) const override;
    void assignFrontAndBackViews() override;
    void addViewsToContainer(QWidget* container) override;
    void positionControlsInViewNumber(int viewNumber) override;
    void setup() override;
    void setStaticParams() override;
    void setPerFrameParameters(double time) override;
    // Feeds the input of `letter` ("A", "B", "C") through `fader` to the three combinations.
    void setFilterImage(const QString& letter, const std::shared_ptr<KXFilterFader>& fader);

    const std::shared_ptr<KXFilterFader>& filterFaderA() const { return filterFaderA_; }
    const std::shared_ptr<KXFilterFader>& filterFaderB() const { return filterFaderB_; }
    const std::shared_ptr<KXFilterFader>& filterFaderC() const { return filterFaderC_; }
    const std::shared_ptr<VexelFilterLayer>& filterLayer() const { return filterLayer_; }
    const std::shared_ptr<VexelFilterYUVCombiner>& filterYUV() const { return filterYUV_; }
    const std::shared_ptr<HZXFilterMax3>& filterMax() const { return filterMax_; }

private:
    std::shared_ptr<KXFilterFader> filterFaderA_, filterFaderB_, filterFaderC_;
    std::shared_ptr<VexelFilterLayer> filterLayer_;
    std::shared_ptr<VexelFilterYUVCombiner> filterYUV_;
    std::shared_ptr<HZXFilterMax3> filterMax_;
};
