#pragma once
// The knob's own draw strategy. An enabled knob with a prerender resolution n > 0 is shown from n
// prerendered images of its bounds (variant i shows the dial at 2 pi i / (n - 1)), rebuilt on the first
// draw after the knob marks them stale and each drawn when first shown; otherwise (resolution 0, or a
// disabled knob, so its grey shows) it is drawn live. A layer-backed knob gets the image as its layer
// contents instead. GUI thread.

#include "widgets/imageset/QRVNImageSet.h"
#include "widgets/knob/QRVNKnobDrawStrategy.h"

#include <memory>

class QRVNKnobDrawStrategyLegacy : public QRVNKnobDrawStrategy {
public:
    void drawForKnob(QRVNKnob* knob, QPainter& painter) override;
    // Whether the knob is layer-backed.
    bool needsExplicitLayerForKnob(QRVNKnob* knob) override;
    // Clears the knob's stale flag and, with a resolution above 0, makes a new set of images whose routine
    // holds the knob weakly and draws it whole at each variant's angle in the visual square of now.
    void drawKnobImagesForKnob(QRVNKnob* knob);

    const std::shared_ptr<QRVNImageSet>& knobImages() const { return knobImages_; }
    void setKnobImages(std::shared_ptr<QRVNImageSet> images) { knobImages_ = std::move(images); }

private:
    std::shared_ptr<QRVNImageSet> knobImages_;
};
