/*
 * Turns a tree of plain values into bytes, with one depth-first walk per format. writeXml appends
 * text straight to a string, BinaryListWriter first collects numbered objects and then lays them
 * out, and toJson builds a second tree that nlohmann-json prints. A value the format cannot hold,
 * an empty reference or too deep nesting throws Failed from wherever the walk stands; the public
 * functions catch it, drop the partial output and answer nullopt. No state outlives a call.
 */
#include "engine/model/UrbaPlistWriter.h"

#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNData.h"
#include "foundation/model/QRVNDate.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNNull.h"
#include "foundation/model/QRVNNumber.h"
#include "foundation/model/QRVNString.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <unordered_map>

namespace {
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Deepest level a walk accepts, the root being level 0. The three walks recurse once per level, so
// this bounds the call stack they use; it lies well above the 512 levels UrbaPlistReader accepts.
constexpr int kMaxDepth = 4096;

// Carries no reason: a caller of xml, binary or json learns only that there is no output.
struct Failed {};

// Appends the text with XML escapes, leaving out what XML 1.0 cannot hold.
void appendEscaped(std::string& out, const std::string& text)
{
    // Read as unsigned bytes: where char is signed, 0xE2 would be negative and pass the test for
    // ASCII below.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            if (c == '&')
                out += "&amp;";
            else if (c == '<')
                out += "&lt;";
            else if (c == '>')
                out += "&gt;";
            else if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r')
                out += static_cast<char>(c);
            continue;
        }
        // A UTF-8 sequence: kept only when well formed and a character XML allows.
        std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        // Stray continuation bytes, 0xC0 and 0xC1 have length 0. The second test refuses a
        // sequence cut off by the end of the text and so keeps s[i + k] in bounds.
        if (len == 0 || i + len > n) {
            ++i;
            continue;
        }
        // The lead byte gives its low bits, each following byte six more. For the euro sign, E2 82
        // AC, cp goes from 0x2 to 0x82 to 0x20AC.
        std::uint32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Two-byte forms need no test, as leads from 0xC2 on give at least 0x80. E0 80 80 would
        // decode to 0 and is overlong; ED A0 80 gives 0xD800, a lone surrogate.
        const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        const bool excluded = (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF;
        if (!ok || overlong || excluded) {
            // Drops the lead byte alone and resumes at the next one: in E2 41 the letter A
            // survives.
            ++i;
            continue;
        }
        out.append(text, i, len);
        i += len;
    }
}

void indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth), '\t'); }

// Each call writes whole lines, from its own indentation to the line feed, so a container can
// place its children between its tags whatever they are.
void writeXml(std::string& out, const QRVNObjectRef& value, int depth)
{
    if (depth > kMaxDepth || !value)
        throw Failed{};
    if (auto dict = qrvn_cast<QRVNDictionary>(value)) {
        indent(out, depth);
        if (dict->count() == 0) {
            out += "<dict/>\n";
            return;
        }
        out += "<dict>\n";
        // The value brings its own indentation, one level below the dictionary like its key, so
        // only the key is indented here.
        for (const auto& [key, item] : dict->entries()) {
            indent(out, depth + 1);
            out += "<key>";
            appendEscaped(out, key);
            out += "</key>\n";
            writeXml(out, item, depth + 1);
        }
        indent(out, depth);
        out += "</dict>\n";
    } else if (auto array = qrvn_cast<QRVNArray>(value)) {
        indent(out, depth);
        if (array->count() == 0) {
            out += "<array/>\n";
            return;
        }
        out += "<array>\n";
        for (const auto& item : array->items())
            writeXml(out, item, depth + 1);
        indent(out, depth);
        out += "</array>\n";
    } else if (auto text = qrvn_cast<QRVNString>(value)) {
        indent(out, depth);
        out += "<string>";
        appendEscaped(out, text->value());
        out += "</string>\n";
    } else if (auto number = qrvn_cast<QRVNNumber>(value)) {
        indent(out, depth);
        switch (number->kind()) {
        case QRVNNumber::Kind::Boolean: out += number->boolValue() ? "<true/>\n" : "<false/>\n"; break;
        case QRVNNumber::Kind::Integer: out += "<integer>" + std::to_string(number->int64Value()) + "</integer>\n"; break;
        case QRVNNumber::Kind::Real: out += "<real>" + UrbaPlistWriter::formatReal(number->doubleValue()) + "</real>\n"; break;
        }
    } else if (auto date = qrvn_cast<QRVNDate>(value)) {
        indent(out, depth);
        out += "<date>" + UrbaPlistWriter::formatDate(date->secondsSinceReferenceDate()) + "</date>\n";
    } else if (auto data = qrvn_cast<QRVNData>(value)) {
        indent(out, depth);
        out += "<data>\n";
        const std::string encoded = UrbaPlistWriter::base64(data->bytes());
        // A tab counts as 8 columns, so tabs and Base64 together fill 76: 76 characters at depth
        // 0, 68 at depth 1, 4 at depth 9. From depth 10 on the formula turns negative and the
        // minimum of 4 keeps the loop below moving forward.
        const int width = std::max(4, (76 - 8 * depth) / 4 * 4);
        for (std::size_t at = 0; at < encoded.size(); at += static_cast<std::size_t>(width)) {
            indent(out, depth);
            out.append(encoded, at, static_cast<std::size_t>(width));
            out += '\n';
        }
        indent(out, depth);
        out += "</data>\n";
    } else {
        // A QRVNNull ends here, since a property list has no element for it, as does an object of
        // any other class.
        throw Failed{};
    }
}

// The binary form (the layout UrbaBinaryPlistReader describes), written in one pass over the tree. Objects are
// numbered as first met, depth first, a container before its elements; equal texts, keys and numbers are one
// object each, containers never. Dictionaries are written entry by entry as they stand (their keys are unique),
// so writing is linear in the size of the tree.
class BinaryListWriter {
public:
    // Gathers the whole tree before writing a byte, because the width of a reference depends on
    // the final number of objects. The object list is not cleared afterwards, so an instance
    // serves one call; binary makes a new one each time.
    std::vector<std::uint8_t> write(const QRVNObjectRef& tree)
    {
        // The root is numbered before anything else, so top is 0.
        const std::uint64_t top = add(tree, 0);
        // Sized by the count, which is one above the highest index, so every reference fits: 255
        // objects give 1 byte, 256 give 2.
        refSize_ = bytesFor(objects_.size());
        std::vector<std::uint8_t> out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<std::uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const Object& object : objects_) {
            offsets.push_back(out.size());
            out.insert(out.end(), object.head.begin(), object.head.end());
            for (const std::uint64_t ref : object.refs)
                put(out, ref, refSize_);
        }
        // The table follows the last object, so its position exceeds every offset in it, and a
        // width that holds the one holds the others. A table at byte 300 gives 2-byte offsets.
        const std::uint64_t table = out.size();
        const std::size_t offsetSize = bytesFor(table);
        for (const std::uint64_t offset : offsets)
            put(out, offset, offsetSize);
        // Trailer: 6 unused bytes, the offset and reference sizes, the object count, the top object, the table.
        out.insert(out.end(), 6, 0);
        // The trailer comes to 32 bytes (6 + 1 + 1 + 3 x 8); its fixed size lets a reader find it
        // from the end of the file.
        out.push_back(static_cast<std::uint8_t>(offsetSize));
        out.push_back(static_cast<std::uint8_t>(refSize_));
        put(out, objects_.size(), 8);
        put(out, top, 8);
        put(out, table, 8);
        return out;
    }

private:
    // References stay plain indexes here and become bytes in write, once their width is known.
    struct Object {
        std::vector<std::uint8_t> head;   // marker, length and body, up to the references
        std::vector<std::uint64_t> refs;  // of a container: its elements, or a dictionary's keys then values
    };

    std::vector<Object> objects_;
    // Raw text to object index, for keys and string values alike, so a key that also occurs as a
    // value is stored once.
    std::unordered_map<std::string, std::uint64_t> texts_;
    // Keyed by kind (0 boolean, 1 integer, 2 real) and bits, so true and the integer 1 do not
    // merge. Reals compare by bits, not by value: 0.0 and -0.0 stay apart, and a NaN finds itself
    // again.
    std::map<std::pair<int, std::uint64_t>, std::uint64_t> numbers_;
    std::size_t refSize_ = 1;

    static std::size_t bytesFor(std::uint64_t n)
    {
        return n <= 0xFF ? 1 : n <= 0xFFFF ? 2 : n <= 0xFFFFFFFFu ? 4 : 8;
    }

    // Most significant byte first, as the format requires: 300 in two bytes is 01 2C.
    static void put(std::vector<std::uint8_t>& out, std::uint64_t v, std::size_t size)
    {
        for (std::size_t i = size; i-- > 0;)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }

    // A marker whose low nibble holds a length, or 0xF and then the length as an integer object.
    static void putCounted(std::vector<std::uint8_t>& out, std::uint8_t kind, std::uint64_t n)
    {
        // A length of 15 already needs the long form, because the nibble 0xF announces it. ASCII
        // text of 14 characters starts with 5E, of 20 with 5F 10 14, of 300 with 5F 11 01 2C.
        if (n < 15) {
            out.push_back(static_cast<std::uint8_t>(kind | n));
            return;
        }
        out.push_back(static_cast<std::uint8_t>(kind | 0x0F));
        const std::size_t size = bytesFor(n);
        // An integer marker holds the power of two of its byte count: 1, 2, 4 and 8 bytes give 0,
        // 1, 2 and 3.
        out.push_back(static_cast<std::uint8_t>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3)));
        put(out, n, size);
    }

    std::uint64_t push(Object object)
    {
        objects_.push_back(std::move(object));
        return objects_.size() - 1;
    }

    std::uint64_t numberObject(int kind, std::uint64_t bits, std::vector<std::uint8_t> head)
    {
        // Notes the index the next push will get, so nothing may be pushed in between. For a
        // repeated number the new head is discarded and the earlier index answered.
        const auto [at, added] = numbers_.try_emplace({kind, bits}, objects_.size());
        if (added)
            push({std::move(head), {}});
        return at->second;
    }

    // Text as ASCII when it is, else as UTF-16; NUL characters and malformed UTF-8 are left out, as in the XML form.
    std::uint64_t text(const std::string& value)
    {
        // As in numberObject, the index noted here holds only because each path below pushes
        // exactly one object before returning it.
        const auto [at, added] = texts_.try_emplace(value, objects_.size());
        if (!added)
            return at->second;
        Object object;
        if (std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            // Counted beforehand, because the length precedes the characters. Other control
            // characters are kept, unlike in the XML form.
            const auto nul = std::count(value.begin(), value.end(), '\0');
            putCounted(object.head, 0x50, value.size() - static_cast<std::size_t>(nul));
            for (const char c : value)
                if (c != '\0')
                    object.head.push_back(static_cast<std::uint8_t>(c));
            push(std::move(object));
            return at->second;
        }
        std::vector<std::uint16_t> units;
        const auto* s = reinterpret_cast<const unsigned char*>(value.data());
        const std::size_t n = value.size();
        for (std::size_t i = 0; i < n;) {
            const unsigned char c = s[i];
            std::size_t len = c < 0x80 ? 1 : c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
            if (len == 0 || i + len > n) {
                ++i;
                continue;
            }
            std::uint32_t cp = len == 1 ? c : c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            bool ok = true;
            for (std::size_t k = 1; k < len; ++k) {
                if ((s[i + k] & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (s[i + k] & 0x3F);
            }
            const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
            // Encoded surrogates are refused, so those in the output come only from the pairs made
            // below. U+FFFE and U+FFFF pass here, though the XML form drops them.
            if (!ok || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
                ++i;
                continue;
            }
            i += len;
            if (cp == 0)
                continue;
            if (cp >= 0x10000) {
                // U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and whose lower ten bits
                // 0x200 give DE00.
                units.push_back(static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                units.push_back(static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                units.push_back(static_cast<std::uint16_t>(cp));
            }
        }
        // The length counts 16-bit units, so a character above U+FFFF counts twice.
        putCounted(object.head, 0x60, units.size());
        for (const std::uint16_t unit : units)
            put(object.head, unit, 2);
        push(std::move(object));
        return at->second;
    }

    static std::uint64_t bitsOf(double value)
    {
        std::uint64_t bits = 0;
        // Copying the bytes is the defined way to see a double's bits; a pointer cast would break
        // the aliasing rules.
        std::memcpy(&bits, &value, 8);
        return bits;
    }

    std::uint64_t add(const QRVNObjectRef& value, int depth)
    {
        if (depth > kMaxDepth || !value)
            throw Failed{};
        if (auto dict = qrvn_cast<QRVNDictionary>(value)) {
            // Reserves the container's number before its children take theirs. The object itself
            // is built aside and moved in at the end, because objects_ may reallocate during the
            // recursion and a reference into it would dangle.
            const std::uint64_t at = push({});
            Object object;
            putCounted(object.head, 0xD0, dict->count());
            object.refs.resize(dict->count() * 2);
            for (std::size_t i = 0; i < dict->count(); ++i) {
                const auto& [key, item] = dict->entries()[i];
                // Keys fill the first half and values the second: with 2 entries, slots 0 and 1
                // hold the keys, 2 and 3 their values.
                object.refs[i] = text(key);
                object.refs[dict->count() + i] = add(item, depth + 1);
            }
            objects_[at] = std::move(object);
            return at;
        }
        if (auto array = qrvn_cast<QRVNArray>(value)) {
            const std::uint64_t at = push({});
            Object object;
            putCounted(object.head, 0xA0, array->items().size());
            object.refs.reserve(array->items().size());
            for (const auto& item : array->items())
                object.refs.push_back(add(item, depth + 1));
            objects_[at] = std::move(object);
            return at;
        }
        if (auto string = qrvn_cast<QRVNString>(value))
            return text(string->value());
        if (auto number = qrvn_cast<QRVNNumber>(value)) {
            switch (number->kind()) {
            case QRVNNumber::Kind::Boolean:
                return numberObject(0, number->boolValue() ? 1 : 0, {static_cast<std::uint8_t>(number->boolValue() ? 0x09 : 0x08)});
            case QRVNNumber::Kind::Integer: {
                // 1, 2 and 4 bytes hold non-negative values; 8 bytes any 64-bit value, two's complement.
                const std::int64_t v = number->int64Value();
                const auto bits = static_cast<std::uint64_t>(v);
                // 200 becomes 10 C8 and 1000 becomes 11 03 E8, while -1 is 13 and eight FF bytes;
                // in fewer bytes it would read back as a positive number.
                const std::size_t size = v < 0 ? 8 : bytesFor(bits);
                std::vector<std::uint8_t> head{static_cast<std::uint8_t>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3))};
                put(head, bits, size);
                return numberObject(1, bits, std::move(head));
            }
            case QRVNNumber::Kind::Real: {
                std::vector<std::uint8_t> head{0x23};
                put(head, bitsOf(number->doubleValue()), 8);
                return numberObject(2, bitsOf(number->doubleValue()), std::move(head));
            }
            }
        }
        if (auto date = qrvn_cast<QRVNDate>(value)) {
            // Whole seconds within 32 bits and the microseconds of the rest, as the general reader holds them.
            const double s = date->secondsSinceReferenceDate();
            const double whole = std::floor(s);
            const double limit = 2147483647.0;
            // Negated so that NaN, for which both comparisons are false, is refused as well.
            if (!(whole >= -limit && whole <= limit))
                throw Failed{};
            // Because whole is rounded down, the fraction is not negative even before the
            // reference date: -0.25 splits into -1 and 750000 microseconds. Anything finer than a
            // microsecond is cut off.
            const double held = whole + static_cast<double>(static_cast<std::int32_t>((s - whole) * 1e6)) / 1e6;
            Object object;
            object.head.push_back(0x33);
            put(object.head, bitsOf(held), 8);
            return push(std::move(object));
        }
        if (auto data = qrvn_cast<QRVNData>(value)) {
            Object object;
            putCounted(object.head, 0x40, data->bytes().size());
            object.head.insert(object.head.end(), data->bytes().begin(), data->bytes().end());
            return push(std::move(object));
        }
        throw Failed{};
    }
};

nlohmann::ordered_json toJson(const QRVNObjectRef& value, int depth)
{
    if (depth > kMaxDepth || !value)
        throw Failed{};
    if (auto dict = qrvn_cast<QRVNDictionary>(value)) {
        // Keys of a dictionary are unique: each entry goes straight to the end of the object, not through the
        // object's own search for the key (which made writing quadratic in the number of keys).
        nlohmann::ordered_json node = nlohmann::ordered_json::object();
        // Relies on the object type of ordered_json being a vector of pairs; the std::map behind
        // plain json has no emplace_back.
        auto& object = node.get_ref<nlohmann::ordered_json::object_t&>();
        object.reserve(dict->count());
        for (const auto& [key, item] : dict->entries())
            object.emplace_back(key, toJson(item, depth + 1));
        return node;
    }
    if (auto array = qrvn_cast<QRVNArray>(value)) {
        nlohmann::ordered_json node = nlohmann::ordered_json::array();
        auto& elements = node.get_ref<nlohmann::ordered_json::array_t&>();
        elements.reserve(array->items().size());
        for (const auto& item : array->items())
            elements.push_back(toJson(item, depth + 1));
        return node;
    }
    if (auto text = qrvn_cast<QRVNString>(value))
        return text->value();
    if (auto number = qrvn_cast<QRVNNumber>(value)) {
        switch (number->kind()) {
        case QRVNNumber::Kind::Boolean: return number->boolValue();
        case QRVNNumber::Kind::Integer: return number->int64Value();
        // nlohmann-json prints NaN and the infinities as null.
        case QRVNNumber::Kind::Real: return number->doubleValue();
        }
    }
    if (QRVNNull::isNull(value))
        return nullptr;
    // Dates and data end here, as no JSON form is chosen for them.
    throw Failed{};
}
} // namespace

std::string UrbaPlistWriter::base64(const std::vector<std::uint8_t>& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Adding to i, not subtracting from size(), keeps the test right for short input, where size()
    // - 2 would wrap around. The bytes 4D 61 6E give TWFu.
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    // Missing bits count as zero and missing characters become padding: 4D alone gives TQ==, 4D 61
    // gives TWE=.
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = bytes[i] << 16;
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::string UrbaPlistWriter::formatReal(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "+infinity" : "-infinity";
    // Takes negative zero too, which compares equal to 0.0.
    if (value == 0.0)
        return "0.0";
    char buffer[64];
    // Seventeen digits are enough to read back the same double: 0.1 is written as
    // 0.10000000000000001, and 1.0 as plain 1.
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

std::string UrbaPlistWriter::formatDate(double secondsSinceReferenceDate)
{
    // Rounds down, so a time before the reference date falls into the second that contains it:
    // -0.5 gives 2000-12-31T23:59:59Z.
    double unix = std::floor(secondsSinceReferenceDate) + QRVNDate::kReferenceDateUnixSeconds;
    // Years 0001 to 9999 only; the XML form has four digits for the year.
    unix = std::fmax(-62135596800.0, std::fmin(253402300799.0, std::isfinite(unix) ? unix : 0.0));
    // The value is finite and in range by now, which the conversion needs to be defined. Dates
    // outside the four-digit years have moved to the nearer bound, and NaN and the infinities have
    // become 1970-01-01T00:00:00Z.
    const std::time_t t = static_cast<std::time_t>(unix);
    std::tm tm{};
    // Fills the caller's tm; std::gmtime would share one static buffer between threads.
    gmtime_r(&t, &tm);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min, tm.tm_sec);
    return buffer;
}

std::optional<std::vector<std::uint8_t>> UrbaPlistWriter::xml(const QRVNObjectRef& tree)
{
    // UrbaXmlPlistReader compares these lines byte for byte with its own constants, so a change
    // here alone would send every written file to the general reader.
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    try {
        writeXml(out, tree, 0);
    } catch (const Failed&) {
        return std::nullopt;
    }
    out += "</plist>\n";
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

std::optional<std::vector<std::uint8_t>> UrbaPlistWriter::binary(const QRVNObjectRef& tree)
{
    try {
        return BinaryListWriter().write(tree);
    } catch (const Failed&) {
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> UrbaPlistWriter::json(const QRVNObjectRef& tree)
{
    try {
        // Malformed UTF-8 is replaced by U+FFFD. The default handler would throw nlohmann-json's
        // own exception, which the catch below does not take.
        const std::string text = toJson(tree, 0).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        return std::vector<std::uint8_t>(text.begin(), text.end());
    } catch (const Failed&) {
        return std::nullopt;
    }
}
