#pragma once
// Serialises a tree of plain values (dictionaries, arrays, strings, numbers, data, dates; null only in JSON)
// as an XML property list (version 1.0), a binary property list or compact JSON.
//
// XML form, byte for byte (the form of the standard property-list writers):
//   <?xml version="1.0" encoding="UTF-8"?>\n
//   <!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n
//   <plist version="1.0">\n  <value at depth 0>  </plist>\n
// one element per line, indented by one tab per level; dictionaries as <key>k</key> then the value, in the
// dictionary's own key order; empty containers as <dict/> and <array/>; <true/> <false/>; integers in
// decimal; reals with 17 significant digits ("%.17g"), 0 as "0.0", and nan, +infinity, -infinity;
// dates as YYYY-MM-DDTHH:MM:SSZ (UTC, whole seconds); data as Base64 in lines of (76 - 8 x depth) / 4 x 4
// characters between <data> and </data> on their own lines at the element's indentation; text with
// &, < and > escaped. Characters XML 1.0 cannot hold (control characters other than tab, line feed and
// carriage return, invalid UTF-8) are left out, so every file parses back with any property-list reader.
// Thread: any.

#include "foundation/model/QRVNObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class UrbaPlistWriter {
public:
    // Nothing when the tree holds a value the format cannot represent (a null in a property list, an
    // object that is not a plain value).
    static std::optional<std::vector<std::uint8_t>> xml(const QRVNObjectRef& tree);
    static std::optional<std::vector<std::uint8_t>> binary(const QRVNObjectRef& tree);
    static std::optional<std::vector<std::uint8_t>> json(const QRVNObjectRef& tree);

    static std::string base64(const std::vector<std::uint8_t>& bytes);
    // The real number as the XML form writes it.
    static std::string formatReal(double value);
    // The date (seconds since 2001-01-01 UTC) as the XML form writes it.
    static std::string formatDate(double secondsSinceReferenceDate);
};
