/*
 * Keeps a curve's segment list, answers lookups by scanning it from the front, and rewrites it to
 * put flat stretches into the curve. The order of the list is part of the curve, since an earlier
 * segment hides a later one that overlaps it. Segments are shared objects, so the dead zone
 * methods change copies and then drop the originals from the list. The single version edits the
 * list as it goes, while the bulk version collects removals and additions and applies them last.
 */
#include "foundation/mapping/QRVNMapping.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<QRVNMapping> QRVNMapping::mapping()
{
    return std::make_shared<QRVNMapping>();
}

std::shared_ptr<QRVNMapping> QRVNMapping::mappingWithStartX(double startX, double startY, double endX, double endY,
                                                             std::uint64_t function)
{
    auto result = mapping();
    result->addSegmentWithStartX(startX, startY, endX, endY, function);
    return result;
}

std::shared_ptr<QRVNMapping> QRVNMapping::mappingWithFunction(std::uint64_t function)
{
    return mappingWithStartX(0.0, 0.0, 1.0, 1.0, function);
}

void QRVNMapping::addSegmentWithStartX(double startX, double startY, double endX, double endY, std::uint64_t function)
{
    segments_.push_back(QRVNMappingSegment::segment(startX, startY, endX, endY, function));
}

void QRVNMapping::addSegment(Segment segment)
{
    segments_.push_back(std::move(segment));
}

void QRVNMapping::addSegmentsInArray(const std::vector<Segment>& segments)
{
    // The argument must not be this mapping's own list, because a vector cannot insert a range of
    // itself.
    segments_.insert(segments_.end(), segments.begin(), segments.end());
}

void QRVNMapping::removeSegment(const Segment& segment)
{
    std::erase(segments_, segment);
}

void QRVNMapping::removeSegmentsInArray(const std::vector<Segment>& segments)
{
    std::erase_if(segments_, [&](const Segment& candidate) {
        return std::find(segments.begin(), segments.end(), candidate) != segments.end();
    });
}

QRVNMapping::Segment QRVNMapping::segmentForPosition(double x) const
{
    // Both ends of a segment count as inside, so where two segments meet at x the one added first
    // decides.
    for (const Segment& segment : segments_) {
        if (segment->containsPosition(x))
            return segment;
    }
    return nullptr;
}

std::vector<QRVNMapping::Segment> QRVNMapping::segmentsBetween(double a, double b) const
{
    std::vector<Segment> inside;
    for (const Segment& segment : segments_) {
        if (segment->rangeIsBetween(a, b))
            inside.push_back(segment);
    }
    return inside;
}

double QRVNMapping::valueAtPosition(double x) const
{
    for (const Segment& segment : segments_) {
        if (segment->containsPosition(x))
            return segment->valueAtPosition(x);
    }
    return defaultValue_;
}

// On a linear curve from (0, 0) to (1, 1), p = 0.5 and width = 0.2 give a ramp from (0, 0) to
// (0.4, 0.5), a plateau to (0.6, 0.5) and a tail to (1, 1).
void QRVNMapping::addDeadZoneAtPosition(double p, double width)
{
    const double h = width / 2.0;
    // Read before the list changes, because the segment that gives this value may be among those
    // removed below.
    const double v = valueAtPosition(p);
    const double lo = p - h;
    const double hi = p + h;

    removeSegmentsInArray(segmentsBetween(lo, hi));

    // When one segment spans the whole zone, below and above are the same object: it is copied
    // twice, once for each side, and the second removeSegment finds nothing left to remove.
    const Segment below = segmentForPosition(lo);
    const Segment above = segmentForPosition(hi);
    if (below) {
        Segment ramp = QRVNMappingSegment::segmentFromSegment(*below);
        ramp->setEndX(lo);
        ramp->setEndY(v);
        addSegment(ramp);
    }
    if (above) {
        Segment tail = QRVNMappingSegment::segmentFromSegment(*above);
        tail->setStartX(hi);
        tail->setStartY(v);
        addSegment(tail);
    }
    if (below)
        removeSegment(below);
    if (above)
        removeSegment(above);
    addSegmentWithStartX(lo, v, hi, v, QRVNMappingFunctionLinear);
}

void QRVNMapping::addDeadZonesAtPositions(std::span<const double> positions, double width)
{
    const double h = width / 2.0;
    // A not-a-number position has no place on the curve and would break the ordering: it is left out.
    std::vector<double> sorted;
    sorted.reserve(positions.size());
    for (double p : positions) {
        if (!std::isnan(p))
            sorted.push_back(p);
    }
    std::sort(sorted.begin(), sorted.end());

    // Every lookup below reads the curve as it was before the call; the changes are applied at the end.
    std::vector<Segment> removals;
    std::vector<Segment> additions;
    for (double p : sorted) {
        const std::vector<Segment> covered = segmentsBetween(p - h, p + h);
        // A segment can be listed here more than once. Removal tests membership, so repeats change
        // nothing.
        removals.insert(removals.end(), covered.begin(), covered.end());
    }

    // The end of the previous plateau, where the next ramp starts. On the linear (0, 0) to (1, 1)
    // curve, centres 0.25 and 0.75 with width 0.1 give ramps from (0, 0) to (0.2, 0.25) and from
    // (0.3, 0.25) to (0.7, 0.75), then a tail from (0.8, 0.75) to (1, 1).
    double rampX = 0.0;
    double rampY = 0.0;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        const double p = sorted[k];
        const double v = valueAtPosition(p);
        const double lo = p - h;
        const double hi = p + h;

        if (const Segment below = segmentForPosition(lo)) {
            // A segment that starts exactly at lo leaves no room for a ramp, but it is still
            // removed because the plateau takes over from there.
            if (below->startX() != lo) {
                // No plateau lies left of the first centre, so its ramp starts where the old
                // segment does.
                if (k == 0) {
                    rampX = below->startX();
                    rampY = below->startY();
                }
                Segment ramp = QRVNMappingSegment::segmentFromSegment(*below);
                ramp->setStartX(rampX);
                ramp->setStartY(rampY);
                ramp->setEndX(lo);
                ramp->setEndY(v);
                additions.push_back(ramp);
            }
            removals.push_back(below);
        }

        additions.push_back(QRVNMappingSegment::segment(lo, v, hi, v, QRVNMappingFunctionConstant));

        // Only the last plateau needs a tail; after the others, the next pass's ramp leads on.
        if (k + 1 == sorted.size()) {
            if (const Segment above = segmentForPosition(hi)) {
                if (above->endX() != hi) {
                    Segment tail = QRVNMappingSegment::segmentFromSegment(*above);
                    tail->setStartX(hi);
                    tail->setStartY(v);
                    additions.push_back(tail);
                }
                removals.push_back(above);
            }
        }

        rampX = hi;
        rampY = v;
    }

    removeSegmentsInArray(removals);
    addSegmentsInArray(additions);
}

void QRVNMapping::addDeadZonesAtPositions(const std::optional<QVariantList>& positions, double width)
{
    if (!positions)
        return;
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(positions->size()));
    for (const QVariant& position : *positions)
        values.push_back(position.toDouble());
    addDeadZonesAtPositions(values, width);
}
