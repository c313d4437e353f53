#pragma once
// Reads the XML property lists this application writes (and the plain ones other programs write) straight into a
// tree of plain values, in one pass and without recursion. It takes only a strict form: an optional XML
// declaration, document type and comments, one <plist> element holding one value, the elements dict, key,
// array, string, integer, real, true, false, date and data without attributes, the five named entities, decimal
// integers within 64 bits, decimal reals, dates as "YYYY-MM-DDTHH:MM:SSZ" and strict Base64. For anything else
// (and for a document past the depth or value limits) it answers "not taken", and the caller reads the text the
// general way; so a document read here gives the tree the general reader gives. Values are counted as the
// general reader counts them, and the walk stops as soon as a limit is passed.
// Thread: any; each call is independent.

#include "foundation/model/QRVNObject.h"

#include <cstddef>
#include <cstdint>

class UrbaXmlPlistReader {
public:
    struct Limits {
        int maxDepth;              // containers nested inside each other (the root one counts)
        std::size_t maxValues;
    };

    // The tree, or nothing when the text is not of the strict form (or passes a limit).
    static QRVNObjectRef parse(const std::uint8_t* bytes, std::size_t length, const Limits& limits);
};
