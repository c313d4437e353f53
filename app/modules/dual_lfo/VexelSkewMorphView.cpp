#include "app/modules/dual_lfo/VexelSkewMorphView.h"

#include <array>

void VexelSkewMorphView::recalculateMorph() {
    const double x = 3, y = 3, w = 30, h = 12;
    // y up: from the bottom-left corner to the peak and down to the bottom-right one. The peak at the start
    // is the falling ramp, at the end the rising one.
    const std::array<std::array<QPointF, 3>, 2> frames = {{
        {{{x, y}, {x, y + h}, {x + w, y}}},
        {{{x, y}, {x + w, y + h}, {x + w, y}}},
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
