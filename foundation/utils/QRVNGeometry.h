#pragma once
// Geometry and collection helpers shared by the views and controllers: the rectangle at the origin with a
// size, a rectangle's centre, the no-intrinsic-size value, the nearest of a list of numbers and the compact
// JSON text of a value. Stateless; any thread may call them.

#include <QJsonValue>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <span>

// The rectangle with origin (0, 0) and the given size.
QRectF QRVNRectWithSize(QSizeF size);

// (minimum x + width / 2, minimum y + height / 2).
QPointF QRVNRectCenterPoint(QRectF rect);

// The value a view answers for a dimension of its intrinsic content size that it leaves free (-1, as the
// layouts of this system read a negative preferred length as "no preference").
double QRVNNoIntrinsicMetric();

// The value of the element nearest to x, visited in order; of two equally near elements the first wins, an
// element at a not-a-number or infinite distance never wins, and an empty list (or no winner) answers x.
double QRVNNearestNumberInEnumerable(std::span<const double> numbers, double x);
// The same over boxed numbers; every element is read with QVariant::toDouble().
double QRVNNearestNumberInEnumerable(const QVariantList& numbers, double x);
// The same as QRVNNearestNumberInEnumerable.
double nearestNumberInArray(const QVariantList& numbers, double x);
double nearestNumberInArray(std::span<const double> numbers, double x);

// The compact JSON text (no line breaks, no indentation) of a value made of maps, lists, strings, numbers,
// booleans and nulls. A value JSON cannot express (an unknown type, a non-finite number) answers an empty string.
QString jsonStringForObject(const QVariant& object);
QString jsonStringForObject(const QJsonValue& object);
