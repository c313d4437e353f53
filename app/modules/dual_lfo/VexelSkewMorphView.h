#pragma once
// The skew knob's picture: a ramp morphing with the knob's value from falling (0) through a triangle
// (0.5) to rising (1), in a 36 by 18 box inset by 3. Main thread.
#include "engine/ui/HZXBezierMorphView.h"

class VexelSkewMorphView : public HZXBezierMorphView {
public:
    using HZXBezierMorphView::HZXBezierMorphView;
    QSize sizeHint() const override { return {36, 18}; }
    void recalculateMorph() override;
};
