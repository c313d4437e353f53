#pragma once
// Turns a list of path frames into one path at any fractional position along the list, interpolating
// element by element between the frames either side: the position is clamped to [0, frames - 1]; a whole
// position answers that frame itself (the same object); otherwise a new path with as many elements as the
// longer of the two frames, the shorter repeating its last element. Element pairs: a move-to on either
// side gives a move-to; else a close-path on either side a close-path; two line-tos a line-to; otherwise
// a curve-to, a line-to on one side read as the curve from the result's last point to the line's point.
// Used by the module illustrations. GUI thread (plain object).

#include "widgets/bezier_morph/QRVNBezierPath.h"

#include <QVariantList>

#include <array>
#include <memory>
#include <vector>

using QRVNBezierPathRef = std::shared_ptr<const QRVNBezierPath>;
Q_DECLARE_METATYPE(QRVNBezierPathRef)

class QRVNBezierMorph {
public:
    static std::shared_ptr<QRVNBezierMorph> morph() { return std::make_shared<QRVNBezierMorph>(); }

    const std::vector<QRVNBezierPathRef>& frames() const { return frames_; }
    // Keeps the paths in order; empty entries are dropped.
    void setFrames(const std::vector<QRVNBezierPathRef>& frames);
    // Keeps, in order, the entries that hold a QRVNBezierPathRef; anything else is dropped.
    void setFrames(const QVariantList& frames);

    // None without frames.
    QRVNBezierPathRef interpolateAtPosition(double position) const;

private:
    std::vector<QRVNBezierPathRef> frames_;
};

// (lerp(a.x, b.x, t), lerp(a.y, b.y, t)).
QPointF lerpPoints(QPointF a, QPointF b, double t);
// Rewrites a buffer whose first point is a line's end point P as a cubic curve: control 1 (x, y), control 2
// P, end P; with (x, y) where the line starts, the curve draws the same segment.
void convertLinePointToCurve(std::array<QPointF, 3>& points, double x, double y);
