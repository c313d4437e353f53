/*
 * Blends neighbouring path frames into one path for a fractional position. setFrames filters out
 * empty entries, which lets interpolateAtPosition dereference a frame without checking it. That
 * method picks the two frames around the position, pairs their elements and mixes each pair with
 * lerpPoints, turning a line into a curve through convertLinePointToCurve where the kinds differ.
 */
#include "widgets/bezier_morph/QRVNBezierMorph.h"

#include "foundation/utils/QRVNNumeric.h"

#include <algorithm>
#include <cmath>

QPointF lerpPoints(QPointF a, QPointF b, double t) { return {lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t)}; }

void convertLinePointToCurve(std::array<QPointF, 3>& points, double x, double y) {
    const QPointF end = points[0];
    points = {QPointF(x, y), end, end};
}

void QRVNBezierMorph::setFrames(const std::vector<QRVNBezierPathRef>& frames) {
    frames_.clear();
    for (const auto& frame : frames)
        if (frame)
            frames_.push_back(frame);
}

// The exact type is compared as well because canConvert alone also accepts values that could
// merely be converted.
void QRVNBezierMorph::setFrames(const QVariantList& frames) {
    frames_.clear();
    for (const QVariant& entry : frames)
        if (entry.canConvert<QRVNBezierPathRef>() && entry.metaType() == QMetaType::fromType<QRVNBezierPathRef>())
            if (auto frame = entry.value<QRVNBezierPathRef>())
                frames_.push_back(frame);
}

QRVNBezierPathRef QRVNBezierMorph::interpolateAtPosition(double position) const {
    const std::size_t n = frames_.size();
    if (n == 0)
        return nullptr;
    // A not-a-number position counts as 0, as it would otherwise reach the casts to an index
    // below. With 4 frames, 7.5 becomes 3 and -1 becomes 0.
    const double p = std::isnan(position) ? 0.0 : clamp(position, 0, static_cast<double>(n - 1));
    const auto lo = static_cast<std::size_t>(std::floor(p)), hi = static_cast<std::size_t>(std::ceil(p));
    const double t = p - static_cast<double>(lo);
    if (lo == hi)
        return frames_[lo];
    const QRVNBezierPath& before = *frames_[lo];
    const QRVNBezierPath& after = *frames_[hi];
    const std::size_t cB = before.elementCount(), cA = after.elementCount();
    const std::size_t longer = std::max(cB, cA), shorter = std::min(cB, cA);
    const std::size_t lastOfShorter = shorter > 0 ? shorter - 1 : 0;
    const bool beforeIsShorter = cB < cA;
    auto result = std::make_shared<QRVNBezierPath>();
    if (shorter == 0)
        return result;   // nothing to pair an element with
    // The result's own current point, not that of either frame: a line converted below starts
    // where the blended path has got to. A close-path leaves it unchanged.
    QPointF last(0, 0);
    using Kind = QRVNBezierElementKind;
    for (std::size_t i = 0; i < longer; ++i) {
        // With 2 elements before and 4 after, i = 3 pairs element 1 with element 3.
        const std::size_t iB = beforeIsShorter && i >= shorter ? lastOfShorter : i;
        const std::size_t iA = !beforeIsShorter && i >= shorter ? lastOfShorter : i;
        // Copies, because a line's points may be rewritten below and the frames are shared.
        QRVNBezierElement b = before.elementAt(std::min(iB, cB - 1));
        QRVNBezierElement a = after.elementAt(std::min(iA, cA - 1));
        if (b.kind == Kind::MoveTo || a.kind == Kind::MoveTo) {
            last = lerpPoints(b.points[0], a.points[0], t);
            result->moveTo(last);
        } else if (b.kind == Kind::ClosePath || a.kind == Kind::ClosePath) {
            result->closePath();
        } else if (b.kind == Kind::LineTo && a.kind == Kind::LineTo) {
            last = lerpPoints(b.points[0], a.points[0], t);
            result->lineTo(last);
        } else {
            if (b.kind == Kind::LineTo)
                convertLinePointToCurve(b.points, last.x(), last.y());
            if (a.kind == Kind::LineTo)
                convertLinePointToCurve(a.points, last.x(), last.y());
            // Halfway between a line from (0, 0) to (10, 0) and a curve with controls (0, 10) and
            // (10, 10) to the same end, the controls become (0, 5) and (10, 5).
            const QPointF end = lerpPoints(b.points[2], a.points[2], t);
            result->curveTo(end, lerpPoints(b.points[0], a.points[0], t), lerpPoints(b.points[1], a.points[1], t));
            last = end;
        }
    }
    return result;
}
