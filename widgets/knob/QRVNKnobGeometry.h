#pragma once
// Plain geometry records of the knob library and the pure functions the knob, its draw strategies and
// the application's knob looks compute with. Coordinates are the knob's own with y growing upward; a
// painter (y down) uses the mirrored angle. Any thread.

#include <QPointF>
#include <QRectF>

#include <cstdint>

struct QRVNKnobPoint {
    double x = 0;
    double y = 0;
};

struct QRVNKnobPolarPoint {
    double radius = 0;
    double angle = 0;   // radians
};

struct QRVNKnobSize {
    double width = 0;
    double height = 0;
};

struct QRVNKnobRect {
    QRVNKnobPoint origin;
    QRVNKnobSize size;
};

struct QRVNKnobCircle {
    QRVNKnobPoint center;
    double radius = 0;
};

struct QRVNKnobSquare {
    QRVNKnobPoint origin;
    double side = 0;
};

QRVNKnobPoint QRVNKnobPointCreate(double x, double y);
QRVNKnobPolarPoint QRVNKnobPolarPointCreate(double radius, double angle);
// (centre.x + radius cos angle, centre.y + radius sin angle).
QRVNKnobPoint QRVNKnobPointFromPolar(QRVNKnobPoint center, QRVNKnobPolarPoint polar);
QRVNKnobPoint QRVNKnobRectCenter(QRVNKnobRect rect);
// The boundary counts as inside.
bool QRVNKnobIsPointInCircle(QRVNKnobPoint point, QRVNKnobCircle circle);
QRVNKnobSquare QRVNKnobSquareFromCircle(QRVNKnobCircle circle);
// The circle at the bounds' centre with radius min(2 radius, width, height) / 2.
QRVNKnobCircle QRVNKnobVisualCircleForBounds(QRVNKnobRect bounds, double radius);

QPointF QRVNKnobPointToNS(QRVNKnobPoint point);
QRVNKnobRect QRVNKnobRectFromNS(QRectF rect);
QRectF QRVNKnobRectToNS(QRVNKnobRect rect);
QRectF QRVNKnobSquareToNS(QRVNKnobSquare square);
// The width alone decides: the rectangle is taken to be square.
QRVNKnobCircle QRVNKnobCircleFromNS(QRectF rect);
QRectF QRVNKnobCircleToNS(QRVNKnobCircle circle);

// The dial angle variant i of n prerendered images shows: 0 when n < 2, else 2 pi i / (n - 1), so the first
// and the last variant show the same angle.
double QRVNKnobRadiansForVariant(std::uint64_t variant, std::uint64_t count);
// The variant nearest to the angle on that scale: 0 when n < 2, else round(wrap(r / 2 pi, 0, 1) (n - 1)).
std::uint64_t QRVNKnobVariantForRadians(std::uint64_t count, double radians);
// The dial angle of a value: with s = (1 - travel / 360) / 2, -2 pi (f + 1/4) where f scales the value from
// [min, max] to [s, turns - s]. Travel 300, one turn: the minimum at -120 degrees (lower left), the middle
// straight up, the maximum at -420 degrees (lower right), turning clockwise; the gap is at the bottom.
double QRVNKnobCalculateDialRadians(double value, double min, double max, double travelAngle, double turns);
