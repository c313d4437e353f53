#include "foundation/mapping/QRVNMappingSegment.h"

#include "foundation/utils/QRVNNumeric.h"

#include <cmath>

QRVNMappingSegment::QRVNMappingSegment(double startX, double startY, double endX, double endY, std::uint64_t function)
    : startX_(startX), startY_(startY), endX_(endX), endY_(endY), function_(function)
{
}

std::shared_ptr<QRVNMappingSegment> QRVNMappingSegment::segment()
{
    return std::make_shared<QRVNMappingSegment>();
}

std::shared_ptr<QRVNMappingSegment> QRVNMappingSegment::segment(double startX, double startY, double endX, double endY,
                                                                std::uint64_t function)
{
    return std::make_shared<QRVNMappingSegment>(startX, startY, endX, endY, function);
}

std::shared_ptr<QRVNMappingSegment> QRVNMappingSegment::segmentFromSegment(const QRVNMappingSegment& other)
{
    return std::make_shared<QRVNMappingSegment>(other);
}

bool QRVNMappingSegment::containsPosition(double x) const
{
    return startX_ <= x && x <= endX_;
}

bool QRVNMappingSegment::rangeIsBetween(double a, double b) const
{
    return a <= startX_ && b >= endX_;
}

double QRVNMappingSegment::valueAtPosition(double x) const
{
    if (!containsPosition(x))
        return 0.0;
    // A segment that is a single point (startX == endX) would give t = 0 / 0 and a not-a-number value
    // with every code but 2; it answers its start value instead, as at t = 0.
    if (startX_ == endX_)
        return startY_;
    const double t = scaleValueFromRangeToRange(x, startX_, endX_, 0.0, 1.0);
    const double c = endY_ - startY_;
    switch (function_) {
    case QRVNMappingFunctionConstant:
        return startY_;
    case QRVNMappingFunctionQuadIn:
        return startY_ + c * t * t;
    case QRVNMappingFunctionQuadOut:
        return startY_ + c * t * (2.0 - t);
    case QRVNMappingFunctionCubicIn:
        return startY_ + c * t * t * t;
    case QRVNMappingFunctionCubicOut: {
        const double u = t - 1.0;
        return startY_ + c * (u * u * u + 1.0);
    }
    case QRVNMappingFunctionQuartIn:
        return startY_ + c * t * t * t * t;
    case QRVNMappingFunctionQuartOut: {
        const double u = t - 1.0;
        return startY_ + c * (1.0 - u * u * u * u);
    }
    case QRVNMappingFunctionExpoIn:
        // The formula alone would miss startY by c * 2^-10 at t = 0.
        if (t == 0.0)
            return startY_;
        return startY_ + c * std::pow(2.0, 10.0 * (t - 1.0));
    case QRVNMappingFunctionExpoOut:
        // The formula alone would miss endY by c * 2^-10 at t = 1.
        if (t == 1.0)
            return endY_;
        return startY_ + c * (1.0 - std::pow(2.0, -10.0 * t));
    case QRVNMappingFunctionLinear:
    default:
        return startY_ + c * t;
    }
}
