#pragma once
// The mixer: three images, each with a level, combined three ways at once: a layered key ("Layer": C
// over B over A, a layer showing where it passes a threshold that falls as its level rises), a YUV
// recombination ("YUV") and the per-pixel maximum ("Max"). A level of exactly 0 gives black and
// exactly 1 the input itself, with no fader pass. Its three level knobs sit in the oscillators' knob
// panels (views 0 to 2); view 3 is the patch panel.
//
// Its outputs fuse with the oscillators' chains, and with what reads them (the transform, kaleidoscope
// and trails), into one pass, and every oscillator rewires its chain among three routes, so each
// combination of routes is its own fused program, built the first time it is drawn (a third of a
// second each on software GL). The mixer draws what the frame draws (the end of a pull of the whole
// patch; the outputs something reads when it is pulled alone) as warming passes once for each
// combination of the oscillators feeding it: on its first frame those one switch away from the
// starting routes (7 of 27 for three oscillators), then one more each frame, nearest first, so that a
// switch later builds no program during a frame and start-up is not held up by all 27. Combinations
// whose programs exist (the previous patch's, after a live switch) cost no pass.
//
// Threads: setup and views on the main thread; the hooks on the render queue.
#include "app/modules/base/VexelModuleController.h"

#include <vector>

class HZXFilterMax3;
class KXFilterFader;
class VexelFilterLayer;
class VexelFilterYUVCombiner;
class VexelOscillator;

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
    bool warmAfterPull(const std::shared_ptr<KXDrawable>& frameEnd, KXContext& context) override;
    // Feeds the input of `letter` ("A", "B", "C") through `fader` to the three combinations.
    void setFilterImage(const QString& letter, const std::shared_ptr<KXFilterFader>& fader);
    // The same with `image` in place of what the input carries.
    void setFilterImage(const QString& letter, const std::shared_ptr<KXFilterFader>& fader,
                        const std::shared_ptr<KXDrawable>& image);
    // Route combinations drawn so far (reaching 3 to the number of oscillators feeding the mixer when
    // one of its outputs is read; 0 when nothing is read), and how many wait for a frame.
    int warmedRouteCombinations() const { return warmedRouteCombinations_; }
    int pendingRouteCombinations() const { return int(pendingRoutes_.size() + firstRoutes_.size()); }
    // Of those, the ones of the first frame still to draw: drawn through the frame's end, the first
    // frame's combinations go in batches of a few milliseconds (a first frame prepared ahead draws them
    // all before it is shown; otherwise the next frames go on with them before taking one a frame).
    int pendingFirstFrameRouteCombinations() const { return int(firstRoutes_.size()); }

    const std::shared_ptr<KXFilterFader>& filterFaderA() const { return filterFaderA_; }
    const std::shared_ptr<KXFilterFader>& filterFaderB() const { return filterFaderB_; }
    const std::shared_ptr<KXFilterFader>& filterFaderC() const { return filterFaderC_; }
    const std::shared_ptr<VexelFilterLayer>& filterLayer() const { return filterLayer_; }
    const std::shared_ptr<VexelFilterYUVCombiner>& filterYUV() const { return filterYUV_; }
    const std::shared_ptr<HZXFilterMax3>& filterMax() const { return filterMax_; }

private:
    // An oscillator whose "Out" feeds one of the inputs as it stands (it has run its hook this frame).
    struct Feed {
        QString letter;
        std::shared_ptr<KXFilterFader> fader;
        std::shared_ptr<VexelOscillator> oscillator;
    };
    std::vector<Feed> feeds();
    // Draws `frameEnd` (the outputs something reads when null) once per route combination due.
    void warmRouteCombinations(bool firstFrame, const std::shared_ptr<KXDrawable>& frameEnd);

    bool isAfterFirstFrame_ = false;
    bool warmOnFirstFrame_ = false;  // the warming after this pull is the first frame's
    int warmedRouteCombinations_ = 0;
    std::vector<std::vector<int>> pendingRoutes_;  // routes per feed, taken from the back
    std::vector<std::vector<int>> firstRoutes_;    // the first frame's, not drawn yet (from the back)
    size_t pendingFeedCount_ = 0;
    std::shared_ptr<KXFilterFader> filterFaderA_, filterFaderB_, filterFaderC_;
    std::shared_ptr<VexelFilterLayer> filterLayer_;
    std::shared_ptr<VexelFilterYUVCombiner> filterYUV_;
    std::shared_ptr<HZXFilterMax3> filterMax_;
};
