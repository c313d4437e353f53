/*
 * Builds three outlines over the same baseline and hands them to the base class as one morph, each
 * made of a move and two segments so that they pair up.
 */
#include "app/modules/oscillator/VexelOscShapeMorphView.h"

void VexelOscShapeMorphView::recalculateMorph() {
    const double x0 = 3, y0 = 3, w = 30, h = 12, c = 0.3 * w;
    auto saw = std::make_shared<QRVNBezierPath>();
    saw->moveTo({x0, y0});
    saw->lineTo({x0, y0 + h});
    saw->lineTo({x0 + w, y0});
    auto triangle = std::make_shared<QRVNBezierPath>();
    triangle->moveTo({x0, y0});
    triangle->lineTo({x0 + w / 2, y0 + h});
    triangle->lineTo({x0 + w, y0});
    auto sine = std::make_shared<QRVNBezierPath>();
    sine->moveTo({x0, y0});
    // With c = 9, each handle lies level with its end point, which gives the wave flat ends and a
    // flat crest.
    sine->curveTo({x0 + w / 2, y0 + h}, {x0 + c, y0}, {x0 + w / 2 - c, y0 + h});
    sine->curveTo({x0 + w, y0}, {x0 + w / 2 + c, y0 + h}, {x0 + w - c, y0});
    auto morph = QRVNBezierMorph::morph();
    morph->setFrames(std::vector<QRVNBezierPathRef>{saw, triangle, sine});
    setMorph(morph);
}

void VexelOscShapeMorphView::setScalarValue(double value) { HZXBezierMorphView::setScalarValue(2.0 * value); }
