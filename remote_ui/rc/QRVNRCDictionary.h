#pragma once
// Reading numbers out of the dictionary form (parsed JSON) of the remote-control objects: a missing key,
// or a value that is not a number, reads as 0. Stateless.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

namespace QRVNRCDictionary {

double doubleValue(const nlohmann::json& dictionary, std::string_view key);
// Whole numbers as they stand; a fractional one truncated towards zero, saturated to the int64 range.
std::int64_t integerValue(const nlohmann::json& dictionary, std::string_view key);
// Unsigned 64 bits; negative values read as 0.
std::uint64_t unsignedValue(const nlohmann::json& dictionary, std::string_view key);

} // namespace QRVNRCDictionary
