#pragma once
// A piecewise value curve: turns a position x into a value through an ordered list of segments (the first
// one, in insertion order, that contains x decides) and a default value where no segment covers x. Module
// controllers shape parameter values with it; the knob flattens its response around detents with dead
// zones. Plain object, no locking: built during set-up, then only read (lookups allocate nothing).

#include "foundation/mapping/QRVNMappingSegment.h"

#include <QVariantList>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QRVNMapping {
public:
    using Segment = std::shared_ptr<QRVNMappingSegment>;

    QRVNMapping() = default;

    // An empty mapping (no segments, default value 0).
    static std::shared_ptr<QRVNMapping> mapping();
    // A mapping with that one segment.
    static std::shared_ptr<QRVNMapping> mappingWithStartX(double startX, double startY, double endX, double endY,
                                                           std::uint64_t function);
    // A mapping with one segment from (0, 0) to (1, 1) with that easing code.
    static std::shared_ptr<QRVNMapping> mappingWithFunction(std::uint64_t function);

    // Appends a new segment built from the five values.
    void addSegmentWithStartX(double startX, double startY, double endX, double endY, std::uint64_t function);
    void addSegment(Segment segment);
    void addSegmentsInArray(const std::vector<Segment>& segments);
    // Removes every occurrence of the given segment objects (by identity, not by value).
    void removeSegment(const Segment& segment);
    void removeSegmentsInArray(const std::vector<Segment>& segments);

    // The first segment, in insertion order, that contains x; null when none does.
    Segment segmentForPosition(double x) const;
    // Every segment, in insertion order, lying wholly inside [a, b].
    std::vector<Segment> segmentsBetween(double a, double b) const;
    // The value of segmentForPosition(x) at x, or defaultValue when no segment contains x.
    double valueAtPosition(double x) const;

    // Flattens the curve to its value at p over [p - width/2, p + width/2], working on the live segment list
    // step by step: the neighbours keep their own ends, the plateau is a linear segment with equal ends.
    void addDeadZoneAtPosition(double p, double width);
    // Flattens the curve around every position at once: plateaus (constant segments) at the curve's value at
    // each centre as it was before the call, joined plateau to plateau by ramps that keep the easing of the
    // segment they replace; the lookups all see the curve as it was before the call. Positions in any order;
    // none (nullopt) or an empty list changes nothing, and a not-a-number position is left out.
    void addDeadZonesAtPositions(std::span<const double> positions, double width);
    void addDeadZonesAtPositions(const std::optional<QVariantList>& positions, double width);

    const std::vector<Segment>& segments() const { return segments_; }
    void setSegments(std::vector<Segment> segments) { segments_ = std::move(segments); }
    double defaultValue() const { return defaultValue_; }
    void setDefaultValue(double value) { defaultValue_ = value; }

private:
    std::vector<Segment> segments_;
    double defaultValue_ = 0.0; // where no segment covers the position
};
