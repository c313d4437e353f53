#pragma once
// Reads a binary property list ("bplist00") into a tree of plain values with growable containers, without
// trusting it: the whole object graph is measured before any value is made. A binary list may refer to one
// object from many places; the tree holds a copy at each place, so the measure counts every object as often
// as it is reached (a chain of shared references grows exponentially and is refused here, in time linear in
// the file). Refused: nesting deeper than the depth limit, a reference cycle, more values or more text and
// data bytes than the limits, and any malformed structure. Each refusal names the limit that was passed.
// Thread: any; each call is independent and uses only the caller's stack (recursion is bounded by the depth
// limit).
//
// File layout (all integers big-endian):
//   "bplist00"                       8-byte magic
//   objects                          one marker byte each (high nibble: kind, low nibble: size or length),
//                                    followed by its body
//   offset table                     numObjects offsets of offsetIntSize bytes, one per object
//   trailer (last 32 bytes)          6 unused bytes, offsetIntSize (1), objectRefSize (1),
//                                    numObjects (8), topObject (8), offsetTableOffset (8)
// Markers: 0x00 null, 0x08 false, 0x09 true, 0x1n integer of 2^n bytes (16 bytes: 128-bit), 0x2n real of
// 2^n bytes, 0x33 date (8-byte real, seconds since 2001-01-01), 0x4n data, 0x5n ASCII text, 0x6n UTF-16
// text (n code units), 0x8n uid of n+1 bytes, 0xAn array of n references, 0xDn dictionary of n key
// references then n value references. A length nibble of 0xF is followed by an integer object holding it.

#include "foundation/model/QRVNObject.h"

#include <cstddef>
#include <cstdint>
#include <string>

class UrbaBinaryPlistReader {
public:
    struct Limits {
        int maxDepth;               // containers nested inside each other
        std::size_t maxValues;      // values of the tree, every shared reference counted where it is reached
        std::size_t maxBytes;       // text and data bytes of the tree, counted the same way
    };
    struct Result {
        QRVNObjectRef tree;         // nothing when refused
        std::string error;          // why, naming the limit passed
    };

    static bool isBinaryPropertyList(const std::uint8_t* bytes, std::size_t length);
    static Result parse(const std::uint8_t* bytes, std::size_t length, const Limits& limits);
};
