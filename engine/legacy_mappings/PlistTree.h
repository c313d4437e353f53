// The parsed form of an XML property list, and its parser. Dictionaries keep their keys in
// document order, repeated keys included: the record decoder decides what a repeat means.
//
// The parser reads any input in time linear in its size and memory bounded by it, and refuses
// with one text: input above kMaxDocumentBytes, bytes that are not UTF-8 or a declared encoding
// other than UTF-8, any XML fault, a document type declaration that declares entities (nothing
// is ever fetched or expanded), elements nested deeper than kMaxNesting, integers outside the
// 64-bit range and elements outside the property-list vocabulary. Any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vexel_legacy_rc_mappings::plist {

inline constexpr std::size_t kMaxDocumentBytes = 4u << 20;  // a file mapping every control is about 400 KB
inline constexpr std::size_t kMaxNesting = 64;              // the mapping file nests 10 levels

struct Value {
  enum class Type : std::uint8_t { Dictionary, Array, String, Data, Date, Integer, Real, Boolean };
  Type type = Type::String;
  std::string text;              // String; Data (base64 as written); Date
  bool negative = false;         // Integer: the value is -magnitude
  std::uint64_t magnitude = 0;   // Integer
  double real = 0.0;             // Real
  bool boolean = false;          // Boolean
  std::vector<std::string> keys; // Dictionary: keys[i] names values[i]
  std::vector<Value> values;     // Dictionary, Array
};

// The top-level value, or the text of the fault.
std::variant<Value, std::string> parse(std::string_view document);

}  // namespace vexel_legacy_rc_mappings::plist
