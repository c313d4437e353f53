/*
 * Records path elements in call order, compares two such lists and replays one into a
 * QPainterPath. Every element has room for three points, and its kind tells how many count, so
 * comparing and replaying both go by the kind first. Nothing is checked while adding: a path may
 * start without a move-to.
 */
#include "widgets/bezier_morph/QRVNBezierPath.h"

void QRVNBezierPath::moveTo(QPointF point) { elements_.push_back({QRVNBezierElementKind::MoveTo, {point, {}, {}}}); }

void QRVNBezierPath::lineTo(QPointF point) { elements_.push_back({QRVNBezierElementKind::LineTo, {point, {}, {}}}); }

// The end comes first in the call but last in storage, the order cubicTo takes in toPainterPath.
void QRVNBezierPath::curveTo(QPointF end, QPointF control1, QPointF control2) {
    elements_.push_back({QRVNBezierElementKind::CurveTo, {control1, control2, end}});
}

void QRVNBezierPath::closePath() { elements_.push_back({QRVNBezierElementKind::ClosePath, {}}); }

namespace {
// Exact comparison; a not-a-number coordinate is never equal.
bool same(QPointF a, QPointF b) { return a.x() == b.x() && a.y() == b.y(); }
} // namespace

bool QRVNBezierPath::isEqualToBezierPath(const QRVNBezierPath& other) const {
    if (elements_.size() != other.elements_.size())
        return false;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        const QRVNBezierElement& a = elements_[i];
        const QRVNBezierElement& b = other.elements_[i];
        if (a.kind != b.kind)
            return false;
        // Skipped before any point is read, as a close-path has none that count.
        if (a.kind == QRVNBezierElementKind::ClosePath)
            continue;
        if (!same(a.points[0], b.points[0]))
            return false;
        // The two further points are compared for curves only; in moves and lines they are unused
        // filler.
        if (a.kind == QRVNBezierElementKind::CurveTo && (!same(a.points[1], b.points[1]) || !same(a.points[2], b.points[2])))
            return false;
    }
    return true;
}

QPainterPath QRVNBezierPath::toPainterPath() const {
    QPainterPath path;
    for (const QRVNBezierElement& e : elements_) {
        switch (e.kind) {
        case QRVNBezierElementKind::MoveTo: path.moveTo(e.points[0]); break;
        case QRVNBezierElementKind::LineTo: path.lineTo(e.points[0]); break;
        case QRVNBezierElementKind::CurveTo: path.cubicTo(e.points[0], e.points[1], e.points[2]); break;
        case QRVNBezierElementKind::ClosePath: path.closeSubpath(); break;
        }
    }
    return path;
}
