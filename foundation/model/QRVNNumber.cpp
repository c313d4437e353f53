/*
 * Creates numbers and converts between their forms. Each object holds an integer and a double
 * worked out at creation; the kind decides which one counts, the double for reals and the integer
 * otherwise.
 */
#include "foundation/model/QRVNNumber.h"

#include <cmath>
#include <functional>
#include <limits>

#include <array>

// Numbers never change, so the two booleans and the small integers (versions, counts, choices: most integers an
// archive holds) are one shared object each.
namespace {
constexpr std::int64_t kFirstShared = -1;
constexpr std::int64_t kLastShared = 255;
} // namespace

std::shared_ptr<QRVNNumber> QRVNNumber::boolean(bool v)
{
    static const std::shared_ptr<QRVNNumber> yes = std::make_shared<QRVNNumber>(Kind::Boolean, 1, 1.0);
    static const std::shared_ptr<QRVNNumber> no = std::make_shared<QRVNNumber>(Kind::Boolean, 0, 0.0);
    return v ? yes : no;
}

std::shared_ptr<QRVNNumber> QRVNNumber::integer(std::int64_t v)
{
    static const auto shared = [] {
        // Slots are indexed by value minus kFirstShared: -1 sits in slot 0, 5 in slot 6 and 255 in
        // slot 256, giving 257 slots.
        std::array<std::shared_ptr<QRVNNumber>, kLastShared - kFirstShared + 1> numbers;
        for (std::int64_t i = kFirstShared; i <= kLastShared; ++i)
            numbers[static_cast<std::size_t>(i - kFirstShared)] = std::make_shared<QRVNNumber>(Kind::Integer, i, static_cast<double>(i));
        return numbers;
    }();
    if (v >= kFirstShared && v <= kLastShared)
        return shared[static_cast<std::size_t>(v - kFirstShared)];
    return std::make_shared<QRVNNumber>(Kind::Integer, v, static_cast<double>(v));
}
std::shared_ptr<QRVNNumber> QRVNNumber::real(double v) { return std::make_shared<QRVNNumber>(Kind::Real, saturatedInt64(v), v); }

std::int64_t QRVNNumber::saturatedInt64(double v)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v))
        return 0;
    // As a double this literal rounds up to 2^63, one past the largest result, so whatever reaches
    // the cast fits. There 2.9 gives 2 and -2.9 gives -2.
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
    // Integers are compared exactly, since doubles merge large ones: 9007199254740993 and
    // 9007199254740992 become the same double but are unequal here.
    if (kind_ != Kind::Real && n->kind_ != Kind::Real)
        return int_ == n->int_;
    return doubleValue() == n->doubleValue();
}

// Hashes the double form because integer 3 equals real 3.0 and both must hash alike.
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
