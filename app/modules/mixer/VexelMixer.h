#pragma once
// The mixer: three images, each with a level, combined three ways at once: a layered key ("Layer": C
// over B over A, a layer showing where it passes a threshold that falls as its level rises), a YUV
// recombination ("YUV") and the per-pixel maximum ("Max"). A level of exactly 0 gives black and
// exactly 1 the input itself, with no fader pass. Its three level knobs sit in the oscillators' knob
// panels (views 0 to 2); view 3 is the patch panel.
//
// Its outputs fuse with the oscillators' chains, and with what reads them (the transform, kaleidoscope
// and trails), into one pass. Which of black, the input and the faded input a level gives is a choice
// per input (KXChoice, its selects feeding the three combinations), so the GPU layer builds the programs
// of a level leaving 0 or 1 ahead, as it does the oscillators' routes.
//
// Threads: setup and views on the main thread; the hooks on the render queue.
#include "app/modules/base/VexelModuleController.h"

#include <array>
#include <memory>

class HZXFilterMax3;
class KXChoice;
class KXFilterFader;
class KXSelect;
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
    // What input `letter` ("A", "B", "C") gives the combinations at its level: 0 black, 1 the input,
    // else the faded input.
    KXDrawable* levelledInput(const QString& letter) const;

    const std::shared_ptr<KXFilterFader>& filterFaderA() const { return filterFaderA_; }
    const std::shared_ptr<KXFilterFader>& filterFaderB() const { return filterFaderB_; }
    const std::shared_ptr<KXFilterFader>& filterFaderC() const { return filterFaderC_; }
    const std::shared_ptr<VexelFilterLayer>& filterLayer() const { return filterLayer_; }
    const std::shared_ptr<VexelFilterYUVCombiner>& filterYUV() const { return filterYUV_; }
    const std::shared_ptr<HZXFilterMax3>& filterMax() const { return filterMax_; }

private:
    // One input's level: black (0), the input (1) or the faded input (between); the layer reads black or
    // the input itself (B and C) and keys by the level.
    enum Level : size_t { LevelOff = 0, LevelFull = 1, LevelBetween = 2 };
    struct Input {
        std::shared_ptr<KXChoice> level;
        std::shared_ptr<KXSelect> faded;
        std::shared_ptr<KXSelect> layered;
    };
    // Sets the input of `letter` (index `n`) and its level for this frame.
    void updateInput(size_t n, const std::shared_ptr<KXFilterFader>& fader);

    std::array<Input, 3> inputs_;
    std::shared_ptr<KXFilterFader> filterFaderA_, filterFaderB_, filterFaderC_;
    std::shared_ptr<VexelFilterLayer> filterLayer_;
    std::shared_ptr<VexelFilterYUVCombiner> filterYUV_;
    std::shared_ptr<HZXFilterMax3> filterMax_;
};
