/*
 * Reads numbers from parsed JSON without throwing on a missing key or a wrong type. Each reader
 * goes through numberAt, which yields null for whatever is not a number, and then converts by the
 * stored kind: unsigned, signed or floating point. Values outside the target type are clamped
 * before the cast, since an out-of-range cast from double is undefined in C++.
 */
#include "remote_ui/rc/QRVNRCDictionary.h"

#include <cmath>
#include <limits>

namespace QRVNRCDictionary {

namespace {
const nlohmann::json* numberAt(const nlohmann::json& dictionary, std::string_view key) {
    if (!dictionary.is_object())
        return nullptr;
    auto it = dictionary.find(key);
    // Strings such as "5" and booleans are not numbers here and so read as 0.
    if (it == dictionary.end() || !it->is_number())
        return nullptr;
    return &*it;
}
} // namespace

double doubleValue(const nlohmann::json& dictionary, std::string_view key) {
    const auto* n = numberAt(dictionary, key);
    return n ? n->get<double>() : 0.0;
}

std::int64_t integerValue(const nlohmann::json& dictionary, std::string_view key) {
    const auto* n = numberAt(dictionary, key);
    if (!n)
        return 0;
    // Tested first because the library's is_number_integer is also true for unsigned values, and a
    // large one would wrap to negative.
    if (n->is_number_unsigned()) {
        const auto u = n->get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? std::numeric_limits<std::int64_t>::max()
                   : static_cast<std::int64_t>(u);
    }
    if (n->is_number_integer())
        return n->get<std::int64_t>();
    const double d = n->get<double>();
    if (std::isnan(d))
        return 0;
    // The limit lies just below 2^63, about 9.223e18, so the final cast always fits. -2.7 passes
    // both limits and becomes -2.
    if (d >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

std::uint64_t unsignedValue(const nlohmann::json& dictionary, std::string_view key) {
    const auto* n = numberAt(dictionary, key);
    if (!n)
        return 0;
    if (n->is_number_unsigned())
        return n->get<std::uint64_t>();
    if (n->is_number_integer()) {
        const auto i = n->get<std::int64_t>();
        return i < 0 ? 0 : static_cast<std::uint64_t>(i);
    }
    const double d = n->get<double>();
    // Written as a negation so that NaN, which fails each comparison, also gives 0.
    if (!(d > 0))
        return 0;
    // Just below 2^64, about 1.845e19, for the same reason as in integerValue.
    if (d >= 1.8e19)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(d);
}

} // namespace QRVNRCDictionary
