#pragma once
// The shape knob's value display: the waveform picture, or the key-window picture while the modulation
// destination is Key. It passes the knob's value to both and draws nothing itself. Main thread.
#include "app/modules/oscillator/VexelKeyerWindowMorphView.h"
#include "app/modules/oscillator/VexelOscShapeMorphView.h"
#include "engine/ui/HZXBezierMorphView.h"

#include <QPointer>

class VexelOscShapeKeySwitchView : public HZXBezierMorphView {
public:
    using HZXBezierMorphView::HZXBezierMorphView;
    QSize sizeHint() const override { return {36, 18}; }
    void setScalarValue(double value) override;
    void recalculateMorph() override;
    bool isInKeyMode() const { return isInKeyMode_; }
    void setIsInKeyMode(bool keyMode);
    VexelOscShapeMorphView* shapeMorph() const { return shapeMorph_; }
    VexelKeyerWindowMorphView* keyerMorph() const { return keyerMorph_; }

protected:
    void setup() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreChildren();

    bool isInKeyMode_ = false;
    QPointer<VexelOscShapeMorphView> shapeMorph_;
    QPointer<VexelKeyerWindowMorphView> keyerMorph_;
};
