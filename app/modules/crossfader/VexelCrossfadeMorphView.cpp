/*
 * Builds three outlines of five points each for the base view's morph, and shifts the knob's value
 * to run along them: fades of −1, 0 and 1 become 0, 1 and 2.
 */
#include "app/modules/crossfader/VexelCrossfadeMorphView.h"

#include <array>

void VexelCrossfadeMorphView::recalculateMorph() {
    // A wedge has only three corners, so its tip is listed twice to fill the five points.
    const double x0 = 3, y0 = 3, w = 30, h = 12;
    // Each frame: a move, then four lines.
    const std::array<std::array<QPointF, 5>, 3> frames = {{
        {{{x0, y0}, {x0, y0 + h}, {x0 + w, y0 + h / 2}, {x0 + w, y0 + h / 2}, {x0, y0}}},
        {{{x0, y0}, {x0, y0 + h}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0}}},
        {{{x0, y0 + h / 2}, {x0, y0 + h / 2}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h / 2}}},
    }};
    std::vector<QRVNBezierPathRef> paths;
    for (const auto& points : frames) {
        auto path = std::make_shared<QRVNBezierPath>();
        path->moveTo(points[0]);
        for (size_t i = 1; i < points.size(); ++i) path->lineTo(points[i]);
        paths.push_back(path);
    }
    auto morph = QRVNBezierMorph::morph();
    morph->setFrames(paths);
    setMorph(morph);
}

void VexelCrossfadeMorphView::setScalarValue(double value) { HZXBezierMorphView::setScalarValue(value + 1.0); }
