#pragma once
// A number or boolean value: kept as what it was made from (boolean, signed integer or double) and
// converted on request the way keyed readers convert numbers. Numbers never change; booleans and small integers
// are shared objects.

#include "foundation/model/QRVNObject.h"

#include <cstdint>

class QRVNNumber final : public QRVNObject {
public:
    static constexpr ValueKind kValueKind = ValueKind::Number;
    enum class Kind { Boolean, Integer, Real };

    static std::shared_ptr<QRVNNumber> boolean(bool v);
    static std::shared_ptr<QRVNNumber> integer(std::int64_t v);
    static std::shared_ptr<QRVNNumber> real(double v);

    Kind kind() const { return kind_; }
    bool boolValue() const;
    std::int64_t int64Value() const;   // doubles are cut toward zero and saturated; NaN gives 0
    double doubleValue() const;

    std::string className() const override { return "NSNumber"; }
    bool isEqual(const QRVNObject& other) const override;
    std::size_t hashValue() const override;
    std::string description() const override;

    // The conversion of a double to a 64-bit integer used by every reader: toward zero, saturated, NaN 0.
    static std::int64_t saturatedInt64(double v);

    QRVNNumber(Kind kind, std::int64_t i, double d) : QRVNObject(kValueKind), kind_(kind), int_(i), real_(d) {}

private:
    Kind kind_;
    std::int64_t int_;
    double real_;
};
