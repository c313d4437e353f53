#pragma once
// The oscillator's waveform picture: saw (0), triangle (1) and sine (2) stroked in a 36 by 18 box inset
// by 3; the shape knob's 0 … 1 sweeps the three. Main thread.
#include "engine/ui/HZXBezierMorphView.h"

class VexelOscShapeMorphView : public HZXBezierMorphView {
public:
    using HZXBezierMorphView::HZXBezierMorphView;
    QSize sizeHint() const override { return {36, 18}; }
    void recalculateMorph() override;
    // Twice the shape value: 0.5 is the triangle.
    void setScalarValue(double value) override;
};
