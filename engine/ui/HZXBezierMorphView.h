#pragma once
// Base of the module illustrations: strokes the path between key shapes at a value (0 the first shape,
// 1 the second, …) in the panel text colour, 2 wide with round joins and caps. Subclasses build the shapes
// in recalculateMorph (at setup, when the size may still be empty, and at every resize) and hand them to
// setMorph. Shapes are in the view's coordinates measured with y upwards (0 at the bottom edge). Without
// shapes nothing is drawn. Main thread.

#include "engine/model/runtime/views/HZXScalarView.h"
#include "foundation/views/QRVNSetupView.h"
#include "widgets/bezier_morph/QRVNBezierMorph.h"

#include <memory>

class HZXBezierMorphView : public QRVNSetupView, public HZXScalarView {
public:
    explicit HZXBezierMorphView(QWidget* parent = nullptr);

    const std::shared_ptr<QRVNBezierMorph>& morph() const { return morph_; }
    virtual void setMorph(std::shared_ptr<QRVNBezierMorph> morph);
    double value() const { return value_; }
    // Repaints only for a new value.
    void setScalarValue(double value) override;
    virtual void recalculateMorph() {}
    // How many repaints the view asked for.
    int updatesRequested() const { return updatesRequested_; }

protected:
    void setup() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void requestUpdate() {
        ++updatesRequested_;
        update();
    }

private:
    std::shared_ptr<QRVNBezierMorph> morph_;
    double value_ = 0;
    int updatesRequested_ = 0;
};
