#pragma once
// The crossfader knob's picture: a wedge full at the left (fade −1), two crossing lines (0) and a wedge
// full at the right (1), stroked in a 36 by 18 box inset by 3. Main thread.
#include "engine/ui/HZXBezierMorphView.h"

class VexelCrossfadeMorphView : public HZXBezierMorphView {
public:
    using HZXBezierMorphView::HZXBezierMorphView;
    QSize sizeHint() const override { return {36, 18}; }
    void recalculateMorph() override;
    // The fade plus 1: −1 … 1 sweeps the three shapes.
    void setScalarValue(double value) override;
};
