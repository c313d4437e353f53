#pragma once
// Reads JSON text straight into a tree of plain values in one pass, without recursion: objects, arrays, strings
// (every escape, well-formed UTF-8 only), integers within 64 bits, decimal reals, true, false and null. For
// anything it does not take (a repeated key, a number out of range, a byte-order mark, malformed text, a document
// past the depth or value limits) it answers nothing and the caller reads the text the general way; so a
// document read here gives the tree the general reader gives. Values are counted as the general reader counts
// them, and the walk stops as soon as a limit is passed.
// Thread: any; each call is independent.

#include "foundation/model/QRVNObject.h"

#include <cstddef>
#include <cstdint>

class UrbaJsonReader {
public:
    struct Limits {
        int maxDepth;              // containers nested inside each other (the root one counts)
        std::size_t maxValues;
    };

    // The tree, or nothing when the text is not taken.
    static QRVNObjectRef parse(const std::uint8_t* bytes, std::size_t length, const Limits& limits);
};
