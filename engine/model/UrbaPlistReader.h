#pragma once
// Parses bytes into a tree of plain values with growable containers: a property list in XML or binary form, or
// else JSON text (nlohmann-json, event by event). XML in the strict form UrbaXmlPlistReader takes and JSON that
// UrbaJsonReader takes (every archive this application writes) are read by them in one pass; other text by
// libplist and nlohmann-json. Dictionaries keep the file's key order.
// Input from other machines is bounded before any tree is built, so every input is read or refused in time
// linear in its size: XML and JSON up to 16 MB, binary up to 8 MB; trees nested at most kMaxTreeDepth levels
// and holding at most kMaxTreeValues values. Binary lists are read by UrbaBinaryPlistReader, which measures
// the object graph first (shared references counted as often as they are reached). XML nesting and values are
// counted by a scan of the text before libplist parses it; libplist reads inputs above 16 KB on a helper thread with a
// large stack all the same. JSON is checked event by event. Refusals name the limit that was passed.
// Thread: any; each call is independent.

#include "foundation/model/QRVNObject.h"

#include <cstdint>
#include <string>
#include <vector>

class UrbaPlistReader {
public:
    enum class Format { None, XML, JSON, Binary };
    struct Result {
        QRVNObjectRef tree;        // nothing when the bytes are neither a property list nor JSON
        Format format = Format::None;
        std::string error;         // why there is no tree
    };

    static constexpr int kMaxTreeDepth = 512;
    // Far above any patch (a 16-module patch holds about 2,000 values) and low enough that reading such a tree,
    // checking it and writing it back stays well under a second, also in the sanitizer and fuzzing builds.
    static constexpr std::size_t kMaxTreeValues = 50000;
    static constexpr std::size_t kMaxTreeBytes = 16u << 20;   // text and data of an expanded binary list
    static constexpr std::size_t kMaxTextBytes = 16u << 20;
    static constexpr std::size_t kMaxBinaryBytes = 8u << 20;

    static Result parse(const std::uint8_t* bytes, std::size_t length);
    static Result parsePropertyList(const std::uint8_t* bytes, std::size_t length);
    // As parsePropertyList, with XML always read by libplist (the strict one-pass reader is skipped): the general
    // reader the strict one must agree with.
    static Result parsePropertyListGenerally(const std::uint8_t* bytes, std::size_t length);
    static Result parseJSON(const std::uint8_t* bytes, std::size_t length);
    // As parseJSON, always through nlohmann-json (the one-pass reader is skipped).
    static Result parseJSONGenerally(const std::uint8_t* bytes, std::size_t length);
    // Strict Base64 (standard alphabet, padding optional, whitespace ignored); false for anything else.
    static bool decodeBase64(const std::string& text, std::vector<std::uint8_t>& out);

private:
    static Result readPropertyList(const std::uint8_t* bytes, std::size_t length, bool strictFirst);
    static Result readJSON(const std::uint8_t* bytes, std::size_t length, bool strictFirst);
};
