#pragma once
// The skew knob's picture: a ramp morphing with the knob's value from falling (0) through a triangle
// (0.5) to rising (1), stroked in a 36 by 18 box inset by 3. Main thread.
#include "engine/model/runtime/views/HZXScalarView.h"

#include <QPolygonF>
#include <QWidget>

class VexelSkewMorphView : public QWidget, public HZXScalarView {
public:
    explicit VexelSkewMorphView(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {36, 18}; }
    void setScalarValue(double value) override;
    double value() const { return value_; }
    // The three points shown at `value`: the two ramps' points mixed by it.
    static QPolygonF shapeAtValue(double value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0.5;
};
