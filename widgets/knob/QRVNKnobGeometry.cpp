/*
 * Plain geometry for the knob: conversions between its own point, rectangle, square and circle
 * types and Qt's, and the formulas tying values, dial angles and prerendered variants together.
 * Functions keep no state and never flip the y axis, so that is left to the caller. Angles are in
 * radians, counterclockwise positive with y up. QRVNKnobCalculateDialRadians gives the angle of a
 * value, and QRVNKnobVariantForRadians picks the image whose angle, as given by
 * QRVNKnobRadiansForVariant, lies closest.
 */
#include "widgets/knob/QRVNKnobGeometry.h"

#include "foundation/utils/QRVNNumeric.h"

#include <algorithm>
#include <cmath>
#include <numbers>

QRVNKnobPoint QRVNKnobPointCreate(double x, double y) { return {x, y}; }

QRVNKnobPolarPoint QRVNKnobPolarPointCreate(double radius, double angle) { return {radius, angle}; }

QRVNKnobPoint QRVNKnobPointFromPolar(QRVNKnobPoint center, QRVNKnobPolarPoint polar) {
    return {center.x + polar.radius * std::cos(polar.angle), center.y + polar.radius * std::sin(polar.angle)};
}

QRVNKnobPoint QRVNKnobRectCenter(QRVNKnobRect rect) {
    return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
}

bool QRVNKnobIsPointInCircle(QRVNKnobPoint point, QRVNKnobCircle circle) {
    const double dx = point.x - circle.center.x, dy = point.y - circle.center.y;
    return dx * dx + dy * dy <= circle.radius * circle.radius;
}

QRVNKnobSquare QRVNKnobSquareFromCircle(QRVNKnobCircle circle) {
    return {{circle.center.x - circle.radius, circle.center.y - circle.radius}, 2 * circle.radius};
}

QRVNKnobCircle QRVNKnobVisualCircleForBounds(QRVNKnobRect bounds, double radius) {
    // The circle shrinks to fit: radius 22 in bounds of 60 by 40 gives min(44, 60, 40) / 2 = 20.
    return {QRVNKnobRectCenter(bounds), std::min({2 * radius, bounds.size.width, bounds.size.height}) / 2};
}

QPointF QRVNKnobPointToNS(QRVNKnobPoint point) { return {point.x, point.y}; }

QRVNKnobRect QRVNKnobRectFromNS(QRectF rect) { return {{rect.x(), rect.y()}, {rect.width(), rect.height()}}; }

QRectF QRVNKnobRectToNS(QRVNKnobRect rect) { return {rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}; }

QRectF QRVNKnobSquareToNS(QRVNKnobSquare square) { return {square.origin.x, square.origin.y, square.side, square.side}; }

QRVNKnobCircle QRVNKnobCircleFromNS(QRectF rect) {
    // Expects a square, as QRVNKnobCircleToNS makes; the height is not read.
    return {{rect.x() + rect.width() / 2, rect.y() + rect.width() / 2}, rect.width() / 2};
}

QRectF QRVNKnobCircleToNS(QRVNKnobCircle circle) {
    return {circle.center.x - circle.radius, circle.center.y - circle.radius, 2 * circle.radius, 2 * circle.radius};
}

double QRVNKnobRadiansForVariant(std::uint64_t variant, std::uint64_t count) {
    if (count < 2)
        return 0;
    // Dividing by count - 1 makes the first and last variants the same angle a full turn apart;
    // 101 variants step by 3.6 degrees.
    return 2 * std::numbers::pi * static_cast<double>(variant) / static_cast<double>(count - 1);
}

std::uint64_t QRVNKnobVariantForRadians(std::uint64_t count, double radians) {
    if (count < 2)
        return 0;
    // Dial angles are usually negative, so they are first brought into one turn: -120 degrees is
    // 2/3 of a turn, and with 101 variants 66.67 rounds to variant 67.
    const double turn = wrap(radians / (2 * std::numbers::pi), 0, 1);
    const double rounded = std::round(turn * static_cast<double>(count - 1));
    // Written as a negation because comparisons with not-a-number are false, and converting one to
    // an integer is undefined.
    if (!(rounded >= 0))
        return 0;   // a not-a-number angle shows the first variant
    return std::min(static_cast<std::uint64_t>(rounded), count - 1);
}

double QRVNKnobCalculateDialRadians(double value, double min, double max, double travelAngle, double turns) {
    // s is half the gap at the bottom of the dial, in turns: 1/12 for 300 degrees.
    const double s = (1 - travelAngle / 360) / 2;
    const double f = scaleValueFromRangeToRange(value, min, max, s, turns - s);
    // The quarter turn puts f = 0 straight down and the minus sign makes rising values turn
    // clockwise. With one turn of 300 degrees the minimum lands at -120 degrees and the maximum at
    // -420.
    return -2 * std::numbers::pi * (f + 0.25);
}
