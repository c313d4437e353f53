#pragma once
// One piece of a value curve: joins (startX, startY) to (endX, endY) along an easing curve, covering the
// closed interval [startX, endX] (nothing when startX lies above endX). Plain object, no locking: built by
// its owner during set-up, then only read.

#include <cstdint>
#include <memory>

// Easing codes of a segment. Any other code is read as linear.
enum QRVNMappingFunction : std::uint64_t {
    QRVNMappingFunctionLinear = 1,
    QRVNMappingFunctionConstant = 2,
    QRVNMappingFunctionQuadIn = 3,
    QRVNMappingFunctionQuadOut = 4,
    QRVNMappingFunctionCubicIn = 5,
    QRVNMappingFunctionCubicOut = 6,
    QRVNMappingFunctionQuartIn = 7,
    QRVNMappingFunctionQuartOut = 8,
    QRVNMappingFunctionExpoIn = 9,
    QRVNMappingFunctionExpoOut = 10,
};

class QRVNMappingSegment {
public:
    QRVNMappingSegment() = default;
    QRVNMappingSegment(double startX, double startY, double endX, double endY, std::uint64_t function);

    // A new segment with the defaults: (0, 0) to (1, 1), linear.
    static std::shared_ptr<QRVNMappingSegment> segment();
    static std::shared_ptr<QRVNMappingSegment> segment(double startX, double startY, double endX, double endY,
                                                       std::uint64_t function);
    // A new segment with the same five properties.
    static std::shared_ptr<QRVNMappingSegment> segmentFromSegment(const QRVNMappingSegment& other);

    // startX <= x <= endX.
    bool containsPosition(double x) const;
    // a <= startX and b >= endX: the segment lies wholly inside [a, b].
    bool rangeIsBetween(double a, double b) const;
    // 0 outside the segment; inside, the easing curve's value at x. A single-point segment (startX == endX)
    // answers startY there.
    double valueAtPosition(double x) const;

    double startX() const { return startX_; }
    void setStartX(double value) { startX_ = value; }
    double startY() const { return startY_; }
    void setStartY(double value) { startY_ = value; }
    double endX() const { return endX_; }
    void setEndX(double value) { endX_ = value; }
    double endY() const { return endY_; }
    void setEndY(double value) { endY_ = value; }
    std::uint64_t function() const { return function_; }
    void setFunction(std::uint64_t value) { function_ = value; }

private:
    double startX_ = 0.0;
    double startY_ = 0.0;
    double endX_ = 1.0;
    double endY_ = 1.0;
    std::uint64_t function_ = QRVNMappingFunctionLinear;
};
