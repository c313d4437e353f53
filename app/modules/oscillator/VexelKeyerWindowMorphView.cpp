/*
 * Turns a knob value into a frame number and builds the five outlines that the base class morphs
 * between. Setup creates the mapping, setScalarValue sends values through it, and recalculateMorph
 * hands the outlines over as a new morph.
 */
#include "app/modules/oscillator/VexelKeyerWindowMorphView.h"

#include "foundation/mapping/QRVNMapping.h"

#include <array>

void VexelKeyerWindowMorphView::setup() {
    HZXBezierMorphView::setup();
    valueMapping_ = QRVNMapping::mapping();
    // The middle third covers two frame steps and the outer ones one each, so 0.5 gives 1 + 0.17 ÷
    // 0.34 × 2 = 2, the centred window.
    valueMapping_->addSegmentWithStartX(0, 0, 0.33, 1, 1);
    valueMapping_->addSegmentWithStartX(0.33, 1, 0.67, 3, 1);
    valueMapping_->addSegmentWithStartX(0.67, 3, 1, 4, 1);
}

void VexelKeyerWindowMorphView::setScalarValue(double value) {
    HZXBezierMorphView::setScalarValue(valueMapping_ ? valueMapping_->valueAtPosition(value) : value);
}

void VexelKeyerWindowMorphView::recalculateMorph() {
    const double x0 = 3, y0 = 3, w = 30, h = 12;
    // Each frame: a move to (x0, y0), then five lines; the window is the raised part.
    const std::array<std::array<QPointF, 5>, 5> frames = {{
        {{{x0, y0}, {x0, y0 + h}, {x0 + 4, y0 + h}, {x0 + 4, y0}, {x0 + w, y0}}},
        {{{x0, y0}, {x0, y0 + h}, {x0 + w / 2, y0 + h}, {x0 + w / 2, y0}, {x0 + w, y0}}},
        {{{x0 + w / 4, y0}, {x0 + w / 4, y0 + h}, {x0 + 3 * w / 4, y0 + h}, {x0 + 3 * w / 4, y0}, {x0 + w, y0}}},
        {{{x0 + w / 2, y0}, {x0 + w / 2, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}, {x0 + w, y0}}},
        {{{x0 + w - 4, y0}, {x0 + w - 4, y0 + h}, {x0 + w, y0 + h}, {x0 + w, y0}, {x0 + w, y0}}},
    }};
    std::vector<QRVNBezierPathRef> paths;
    // The outlines have equal numbers of points, so a point in one frame has its counterpart in
    // the next; some frames repeat their last point to keep it so.
    for (const auto& points : frames) {
        auto path = std::make_shared<QRVNBezierPath>();
        path->moveTo({x0, y0});
        for (const QPointF& p : points) path->lineTo(p);
        paths.push_back(path);
    }
    auto morph = QRVNBezierMorph::morph();
    morph->setFrames(paths);
    setMorph(morph);
}
