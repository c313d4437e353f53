/*
 * Offers small rectangle helpers, a nearest-number search and compact JSON writing. Both search
 * overloads feed one running-best helper, so spans and variant lists follow the same tie and
 * empty-list rules. JSON writing first walks the whole value to check that it can be expressed,
 * and only then converts and serialises it; a variant is checked in its own form before it becomes
 * a JSON value.
 */
#include "foundation/utils/QRVNGeometry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cfloat>
#include <cmath>

QRectF QRVNRectWithSize(QSizeF size)
{
    return QRectF(0.0, 0.0, size.width(), size.height());
}

QPointF QRVNRectCenterPoint(QRectF rect)
{
    // Works from the origin, so a rectangle at (10, 20) sized 4 by 6 has its centre at (12, 23).
    return QPointF(rect.x() + rect.width() / 2.0, rect.y() + rect.height() / 2.0);
}

double QRVNNoIntrinsicMetric()
{
    return -1.0;
}

namespace {

// Keeps the running best of the nearest-number search. Only a strictly smaller distance wins, so NaN and
// infinite distances (which never compare below DBL_MAX) never do.
struct NearestSearch {
    double x;
    double bestDistance = DBL_MAX;
    double result;

    // The target is the initial result, so an empty list, or one holding only NaN and infinities,
    // answers x itself.
    explicit NearestSearch(double target) : x(target), result(target) {}

    void visit(double value)
    {
        const double distance = std::fabs(x - value);
        // On a tie the value visited first stays: for x = 5, the list 4, 6 gives 4 and the list 6,
        // 4 gives 6.
        if (distance < bestDistance) {
            bestDistance = distance;
            result = value;
        }
    }
};

// Recurses through arrays and objects and stops at the first element that cannot be written; empty
// containers pass.
bool isExpressibleInJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
        return false;
    case QJsonValue::Double:
        // JSON has no notation for NaN or infinity, so one such number rejects the whole value
        // around it.
        return std::isfinite(value.toDouble());
    case QJsonValue::Array:
        for (const QJsonValue& element : value.toArray()) {
            if (!isExpressibleInJson(element))
                return false;
        }
        return true;
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!isExpressibleInJson(it.value()))
                return false;
        }
        return true;
    }
    // Null, booleans and strings arrive here and can be written as they are.
    default:
        return true;
    }
}

// Judges the variant before conversion, because QJsonValue::fromVariant would quietly turn a
// non-finite double into null and hide the problem.
bool isExpressibleInJson(const QVariant& value)
{
    // An invalid variant is refused, while one holding nullptr is accepted as JSON null.
    if (!value.isValid())
        return false;
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        // toList() also turns a string list into variants, so both list types share this loop.
        for (const QVariant& element : value.toList()) {
            if (!isExpressibleInJson(element))
                return false;
        }
        return true;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (!isExpressibleInJson(it.value()))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it) {
            if (!isExpressibleInJson(it.value()))
                return false;
        }
        return true;
    }
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return std::isfinite(value.toDouble());
    case QMetaType::QJsonValue:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonDocument:
        // Values that are already JSON are handed to the other overload, which checks their
        // contents.
        return isExpressibleInJson(QJsonValue::fromVariant(value));
    // Types not listed are refused even where Qt could convert them to text, as with dates and
    // URLs.
    default:
        return false;
    }
}

} // namespace

double QRVNNearestNumberInEnumerable(std::span<const double> numbers, double x)
{
    NearestSearch search(x);
    for (double value : numbers)
        search.visit(value);
    return search.result;
}

double QRVNNearestNumberInEnumerable(const QVariantList& numbers, double x)
{
    NearestSearch search(x);
    for (const QVariant& number : numbers)
        search.visit(number.toDouble());
    return search.result;
}

double nearestNumberInArray(const QVariantList& numbers, double x)
{
    return QRVNNearestNumberInEnumerable(numbers, x);
}

double nearestNumberInArray(std::span<const double> numbers, double x)
{
    return QRVNNearestNumberInEnumerable(numbers, x);
}

QString jsonStringForObject(const QJsonValue& object)
{
    // Failure is reported as a null QString, which differs from the text "null" written for a JSON
    // null.
    if (!isExpressibleInJson(object))
        return QString();
    if (object.isObject())
        return QString::fromUtf8(QJsonDocument(object.toObject()).toJson(QJsonDocument::Compact));
    if (object.isArray())
        return QString::fromUtf8(QJsonDocument(object.toArray()).toJson(QJsonDocument::Compact));
    // A bare scalar: write it as the one element of a list and strip the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{object}).toJson(QJsonDocument::Compact);
    // QJsonDocument takes only an array or object at the top level; 3.5 is written as [3.5], and
    // dropping the first and last byte leaves 3.5. A string keeps its quotes and escapes.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QString jsonStringForObject(const QVariant& object)
{
    // Must precede fromVariant, since the check inside the other overload sees only the converted
    // value.
    if (!isExpressibleInJson(object))
        return QString();
    return jsonStringForObject(QJsonValue::fromVariant(object));
}
