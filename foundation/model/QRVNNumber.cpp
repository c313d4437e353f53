#include "foundation/model/QRVNNumber.h"

#include <cmath>
#include <functional>
#include <limits>

std::shared_ptr<QRVNNumber> QRVNNumber::boolean(bool v) { return std::make_shared<QRVNNumber>(Kind::Boolean, v ? 1 : 0, v ? 1.0 : 0.0); }
std::shared_ptr<QRVNNumber> QRVNNumber::integer(std::int64_t v) { return std::make_shared<QRVNNumber>(Kind::Integer, v, static_cast<double>(v)); }
std::shared_ptr<QRVNNumber> QRVNNumber::real(double v) { return std::make_shared<QRVNNumber>(Kind::Real, saturatedInt64(v), v); }

std::int64_t QRVNNumber::saturatedInt64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

bool QRVNNumber::boolValue() const { return kind_ == Kind::Real ? real_ != 0.0 : int_ != 0; }
std::int64_t QRVNNumber::int64Value() const { return int_; }
double QRVNNumber::doubleValue() const { return kind_ == Kind::Real ? real_ : static_cast<double>(int_); }

bool QRVNNumber::isEqual(const QRVNObject& other) const
{
    const auto* n = dynamic_cast<const QRVNNumber*>(&other);
    if (!n)
        return false;
    if (kind_ != Kind::Real && n->kind_ != Kind::Real)
        return int_ == n->int_;
    return doubleValue() == n->doubleValue();
}

std::size_t QRVNNumber::hashValue() const { return std::hash<double>{}(doubleValue()); }

std::string QRVNNumber::description() const
{
    switch (kind_) {
    case Kind::Boolean: return int_ ? "1" : "0";
    case Kind::Integer: return std::to_string(int_);
    case Kind::Real: break;
    }
    return std::to_string(real_);
}
