#pragma once
// The oscillator's key-window picture: a raised window on a line, narrow at the left (0), the left half
// (1), the centred half (2), the right half (3), narrow at the right (4), in a 36 by 18 box inset by 3;
// the shape knob's 0 … 1 sweeps them through three linear segments. Main thread.
#include "engine/ui/HZXBezierMorphView.h"

#include <memory>

class QRVNMapping;

class VexelKeyerWindowMorphView : public HZXBezierMorphView {
public:
    using HZXBezierMorphView::HZXBezierMorphView;
    QSize sizeHint() const override { return {36, 18}; }
    void recalculateMorph() override;
    void setScalarValue(double value) override;
    const std::shared_ptr<QRVNMapping>& valueMapping() const { return valueMapping_; }

protected:
    void setup() override;

private:
    std::shared_ptr<QRVNMapping> valueMapping_;
};
