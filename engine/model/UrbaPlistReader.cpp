/*
 * Reads a binary property list, an XML one or JSON text into one kind of value tree, and returns
 * it with its format or with a reason for the failure. Text goes first to a strict one-pass reader
 * and, if that declines, to a library: libplist for XML, nlohmann::json for JSON. Both routes keep
 * the same depth and value limits. XML is measured before libplist sees it, and larger texts are
 * converted on a thread with a big stack because the conversion is recursive. The combined entry
 * point tries the property list first, then JSON, and picks an error by searching the wording of
 * the messages.
 */
#include "engine/model/UrbaPlistReader.h"

#include "engine/model/UrbaBinaryPlistReader.h"
#include "engine/model/UrbaJsonReader.h"
#include "engine/model/UrbaXmlPlistReader.h"

#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNData.h"
#include "foundation/model/QRVNDate.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNNull.h"
#include "foundation/model/QRVNNumber.h"
#include "foundation/model/QRVNString.h"

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

namespace {
// 512 MiB, for the recursion in fromPlist(), which goes one call deeper for each level of the
// tree.
constexpr std::size_t kParserStackBytes = 512u << 20;
// Inputs up to this size cannot nest deep enough to strain an ordinary thread's stack (binary: under 6000
// levels at about 80 bytes each), so they are parsed on the caller's thread.
constexpr std::size_t kInlineParseBytes = 16u << 10;

// Thrown by fromPlist() to leave the recursion from any level; the code that started the
// conversion turns them into messages.
struct TooDeep {};
struct TooMany {};

// The word "deeply" matters: parse() looks for it to tell a limit from a wrong format. Reword it
// only together with that search.
std::string tooDeepReason(const char* what)
{
    return std::string("The ") + what + " is nested too deeply: more than " + std::to_string(UrbaPlistReader::kMaxTreeDepth) + " levels.";
}

// Here parse() relies on the word "large" in the same way.
std::string tooManyReason(const char* what)
{
    return std::string("The ") + what + " is too large: it holds more than " + std::to_string(UrbaPlistReader::kMaxTreeValues) + " values.";
}

// The deepest nesting of <array> and <dict> elements in XML text and the number of values it holds, found without
// building anything (comments and CDATA sections are skipped). Stops counting once past either limit.
struct XmlShape {
    int deepest = 0;
    std::size_t values = 0;
};

// A light scan over the tags, not a full parser: it goes from one '<' to the next '>' and looks at
// the tag name. For <dict><key>a</key><integer>1</integer></dict> it finds depth 1 and two values,
// the dict and the integer.
XmlShape xmlShape(const std::uint8_t* bytes, std::size_t length)
{
    const char* p = reinterpret_cast<const char*>(bytes);
    const char* end = p + length;
    // Returns the position just after the marker, or the end of the text if the marker is missing,
    // so an unclosed comment ends the scan.
    const auto skipPast = [&](const char* from, const char* marker) {
        const std::size_t m = std::strlen(marker);
        for (const char* q = from; q + m <= end; ++q) {
            q = static_cast<const char*>(std::memchr(q, marker[0], static_cast<std::size_t>(end - q)));
            if (!q || q + m > end)
                return end;
            if (std::memcmp(q, marker, m) == 0)
                return q + m;
        }
        return end;
    };
    const auto startsWith = [&](const char* at, const char* word) {
        const std::size_t m = std::strlen(word);
        return static_cast<std::size_t>(end - at) >= m && std::memcmp(at, word, m) == 0;
    };
    int depth = 0;
    XmlShape shape;
    int& deepest = shape.deepest;
    // The test is "not yet past", so a count can end one above its limit, which is what the
    // caller's comparison needs to refuse the text.
    while (p < end && deepest <= UrbaPlistReader::kMaxTreeDepth && shape.values <= UrbaPlistReader::kMaxTreeValues) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (!p)
            break;
        // Comments and CDATA go first because tags written inside them are mere text and must not
        // count.
        if (startsWith(p, "<!--")) {
            p = skipPast(p + 4, "-->");
            continue;
        }
        if (startsWith(p, "<![CDATA[")) {
            p = skipPast(p + 9, "]]>");
            continue;
        }
        const char* close = static_cast<const char*>(std::memchr(p, '>', static_cast<std::size_t>(end - p)));
        if (!close)
            break;
        const bool selfClosing = close > p && close[-1] == '/';
        // Opening tags count as values, except key names and the outer plist element. Closing
        // tags, the XML declaration and the document type are left out.
        if (p + 1 < end && p[1] != '/' && p[1] != '?' && p[1] != '!' && !startsWith(p, "<key") && !startsWith(p, "<plist"))
            ++shape.values;
        if (startsWith(p, "<array") || startsWith(p, "<dict")) {
            // The next byte must end the name, so a longer name that merely begins with array or
            // dict adds no depth. It lies within the text, since '>' was found after the name.
            const char after = p[startsWith(p, "<array") ? 6 : 5];
            // An empty <array/> counts as a value but opens no level, as no closing tag will
            // follow to take it back.
            if ((after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\n' || after == '\r') && !selfClosing)
                deepest = std::max(deepest, ++depth);
        } else if (startsWith(p, "</array") || startsWith(p, "</dict")) {
            // Held at zero, so a stray closing tag cannot hide the depth of what follows.
            depth = std::max(0, depth - 1);
        }
        p = close + 1;
    }
    return shape;
}

// Is the integer libplist holds as these 64 bits a negative number, or an unsigned one above the signed range?
// libplist keeps both in one field and says which only in what it writes.
bool isLargeUnsigned(plist_t node)
{
    // Writes the node out as XML and looks at the first character of the number. The bits of -1
    // and of 18446744073709551615 are the same, but only the first is written with a minus sign.
    // If nothing could be written the answer is false, and the value stays a signed integer.
    char* xml = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    if (!xml)
        return false;
    const char* at = static_cast<const char*>(::memmem(xml, length, "<integer>", 9));
    const bool large = at && static_cast<std::size_t>(at + 9 - xml) < length && at[9] != '-';
    plist_to_xml_free(xml);
    return large;
}

// Runs the work on a thread with a large stack; false when no such thread could be started.
bool runOnLargeStack(const std::function<void()>& work)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_attr_setstacksize(&attr, kParserStackBytes);
    pthread_t thread;
    // pthread_create takes a plain function with one pointer, so the lambda captures nothing and
    // gets the work through its argument.
    auto trampoline = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    const int rc = pthread_create(&thread, &attr, trampoline, const_cast<std::function<void()>*>(&work));
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return false;
    pthread_join(thread, nullptr);
    return true;
}

// Converts one libplist node and, through recursion, all below it. The depth belongs to the
// current branch, while the value count is one number shared by the whole tree. The nodes stay
// owned by libplist; the caller frees them through the root.
QRVNObjectRef fromPlist(plist_t node, int depth, std::size_t& values)
{
    if (depth > UrbaPlistReader::kMaxTreeDepth)
        throw TooDeep{};
    if (++values > UrbaPlistReader::kMaxTreeValues)
        throw TooMany{};
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        auto dict = QRVNDictionary::make();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        while (it) {
            char* key = nullptr;
            plist_t value = nullptr;
            // The key comes back as a copy to be freed here, while the value still belongs to the
            // dictionary. A null value marks the end of the entries.
            plist_dict_next_item(node, it, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            std::string k = key ? key : "";
            // Freed before the recursion, so that an exception from below leaves only the iterator
            // to release.
            std::free(key);
            try {
                dict->setObject(k, fromPlist(value, depth + 1, values));
            } catch (...) {
                // A limit passed deeper down arrives here as an exception; the iterator is
                // released at each level on the way out.
                std::free(it);
                throw;
            }
        }
        std::free(it);
        return dict;
    }
    case PLIST_ARRAY: {
        auto array = QRVNArray::make();
        const std::uint32_t n = plist_array_get_size(node);
        for (std::uint32_t i = 0; i < n; ++i)
            array->append(fromPlist(plist_array_get_item(node, i), depth + 1, values));
        return array;
    }
    case PLIST_STRING: {
        // Read through the pointer and its length: text may hold NUL characters.
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return QRVNString::make(text ? std::string(text, static_cast<std::size_t>(length)) : std::string());
    }
    case PLIST_KEY:
        return QRVNString::make(std::string());
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return QRVNNumber::boolean(b != 0);
    }
    case PLIST_UINT: {
        std::uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // Above the signed 64-bit range: kept as the nearest real, so that an integer field sees it is out of
        // range instead of a value cut to 64 bits.
        if (static_cast<std::int64_t>(v) < 0 && isLargeUnsigned(node))
            return QRVNNumber::real(static_cast<double>(v));
        return QRVNNumber::integer(static_cast<std::int64_t>(v));
    }
    // A UID becomes an ordinary integer, so the tree no longer tells it from a number.
    case PLIST_UID: {
        std::uint64_t v = 0;
        plist_get_uid_val(node, &v);
        return QRVNNumber::integer(static_cast<std::int64_t>(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return QRVNNumber::real(v);
    }
    case PLIST_DATE: {
        std::int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Seconds and microseconds are joined into one real: 10 and 500000 give 10.5.
        return std::make_shared<QRVNDate>(static_cast<double>(sec) + static_cast<double>(usec) / 1e6);
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        std::uint64_t length = 0;
        // libplist hands over a copy of the bytes, which is freed once they are in the vector.
        plist_get_data_val(node, &bytes, &length);
        std::vector<std::uint8_t> out;
        if (bytes)
            out.assign(reinterpret_cast<std::uint8_t*>(bytes), reinterpret_cast<std::uint8_t*>(bytes) + length);
        std::free(bytes);
        return std::make_shared<QRVNData>(std::move(out));
    }
    // A kind without a case above becomes the null object and does not fail the read.
    default:
        return QRVNNull::null();
    }
}

// Builds the tree from the parser's events; refuses trees nested deeper than the limit.
class JsonTreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    QRVNObjectRef root;
    bool tooDeep = false;
    bool tooMany = false;

    bool null() override { return add(QRVNNull::null()); }
    bool boolean(bool v) override { return add(QRVNNumber::boolean(v)); }
    bool number_integer(number_integer_t v) override { return add(QRVNNumber::integer(v)); }
    bool number_unsigned(number_unsigned_t v) override
    {
        // 9223372036854775807 still fits and stays an integer; one more becomes the nearest real,
        // as in fromPlist().
        if (v > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return add(QRVNNumber::real(static_cast<double>(v)));
        return add(QRVNNumber::integer(static_cast<std::int64_t>(v)));
    }
    bool number_float(number_float_t v, const string_t&) override { return add(QRVNNumber::real(v)); }
    bool string(string_t& v) override { return add(QRVNString::make(v)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(QRVNDictionary::make()); }
    bool key(string_t& k) override
    {
        // Kept until the value arrives. When that value is a container, its own keys go into a
        // slot of their own, so this one is not overwritten.
        keys_.back() = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(QRVNArray::make()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    std::vector<QRVNObjectRef> stack_;
    // Runs parallel to stack_, with one slot for each open container. Arrays get a slot they do
    // not use, so that both can be popped together.
    std::vector<std::string> keys_;

    std::size_t values_ = 0;

    // Each value passes through here, containers included, which makes this the one place that
    // counts. With no container open the value is the root.
    bool add(QRVNObjectRef v)
    {
        if (++values_ > UrbaPlistReader::kMaxTreeValues) {
            tooMany = true;
            return false;
        }
        if (stack_.empty()) {
            root = std::move(v);
            return true;
        }
        // The stack holds only what start_object() and start_array() opened, so whatever is not a
        // dictionary is an array.
        if (auto dict = qrvn_cast<QRVNDictionary>(stack_.back()))
            dict->setObject(keys_.back(), std::move(v));
        else
            static_cast<QRVNArray&>(*stack_.back()).append(std::move(v));
        return true;
    }
    bool open(QRVNObjectRef container)
    {
        // Tested before the container is added: at the limit the stack is full and one more level
        // is refused.
        if (stack_.size() >= static_cast<std::size_t>(UrbaPlistReader::kMaxTreeDepth)) {
            tooDeep = true;
            return false;
        }
        // Added to its parent before the push, as add() always uses the top of the stack.
        if (!add(container))
            return false;
        stack_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }
    bool close()
    {
        stack_.pop_back();
        keys_.pop_back();
        return true;
    }
};
} // namespace

UrbaPlistReader::Result UrbaPlistReader::parsePropertyList(const std::uint8_t* bytes, std::size_t length) { return readPropertyList(bytes, length, true); }

// Leaves out the strict XML reader, so XML text goes through libplist. Binary input takes the same
// path in both variants.
UrbaPlistReader::Result UrbaPlistReader::parsePropertyListGenerally(const std::uint8_t* bytes, std::size_t length)
{
    return readPropertyList(bytes, length, false);
}

// The cheap tests come first: empty input, the binary signature, zero bytes, size, and the
// presence of a tag. Only then is the text really parsed.
UrbaPlistReader::Result UrbaPlistReader::readPropertyList(const std::uint8_t* bytes, std::size_t length, bool strictFirst)
{
    Result result;
    if (!bytes || length == 0) {
        result.error = "The data is empty.";
        return result;
    }
    const bool isBinary = length >= 8 && std::memcmp(bytes, "bplist00", 8) == 0;
    // Binary lists contain zero bytes as a matter of course, so this test is for text alone. It
    // also turns away UTF-16 text, where ASCII characters carry a zero byte.
    if (!isBinary && std::memchr(bytes, 0, length)) {
        result.error = "The data is not a property list.";
        return result;
    }
    if (length > (isBinary ? kMaxBinaryBytes : kMaxTextBytes)) {
        result.error = "The file is too large to be an archive of this application.";
        return result;
    }
    if (isBinary) {
        const UrbaBinaryPlistReader::Result binary = UrbaBinaryPlistReader::parse(bytes, length, {kMaxTreeDepth, kMaxTreeValues, kMaxTreeBytes});
        result.tree = binary.tree;
        result.error = binary.error;
        if (result.tree)
            result.format = Format::Binary;
        return result;
    }
    // Text without a single tag is no property list (JSON archives): libplist is not even started on it.
    if (!std::memchr(bytes, '<', length)) {
        result.error = "The data is not a property list.";
        return result;
    }
    // Our own archives (and most others) are read in one pass; anything else the general way, after its shape.
    if (strictFirst) {
        if (QRVNObjectRef tree = UrbaXmlPlistReader::parse(bytes, length, {kMaxTreeDepth, kMaxTreeValues})) {
            result.tree = std::move(tree);
            result.format = Format::XML;
            return result;
        }
    }
    // Measured up front, so that text past a limit is refused before libplist builds nodes for it.
    const XmlShape shape = xmlShape(bytes, length);
    if (shape.deepest > kMaxTreeDepth) {
        result.error = tooDeepReason("property list");
        return result;
    }
    if (shape.values > kMaxTreeValues) {
        result.error = tooManyReason("property list");
        return result;
    }
    // May run on another thread, and an exception leaving a thread's start function would end the
    // process. The limits and a lack of memory are therefore caught inside and reported through
    // result.
    const auto work = [&] {
        plist_t root = nullptr;
        plist_from_xml(reinterpret_cast<const char*>(bytes), static_cast<std::uint32_t>(length), &root);
        if (!root) {
            result.error = "The data is not a property list.";
            return;
        }
        try {
            std::size_t values = 0;
            result.tree = fromPlist(root, 0, values);
            result.format = Format::XML;
        } catch (const TooDeep&) {
            result.error = tooDeepReason("property list");
        } catch (const TooMany&) {
            result.error = tooManyReason("property list");
        } catch (const std::bad_alloc&) {
            result.error = "The property list is too large to be read.";
        }
        // Placed after the handlers, so the nodes are freed whether the conversion succeeded or
        // threw. It also runs on the same stack as the conversion.
        plist_free(root);
    };
    if (length <= kInlineParseBytes)
        work();
    else if (!runOnLargeStack(work))
        result.error = "The property list reader could not be started.";
    return result;
}

UrbaPlistReader::Result UrbaPlistReader::parseJSON(const std::uint8_t* bytes, std::size_t length) { return readJSON(bytes, length, true); }

UrbaPlistReader::Result UrbaPlistReader::parseJSONGenerally(const std::uint8_t* bytes, std::size_t length) { return readJSON(bytes, length, false); }

// JSON gets no shape scan beforehand: the builder checks the limits while the parser runs and
// stops it at the first value too many.
UrbaPlistReader::Result UrbaPlistReader::readJSON(const std::uint8_t* bytes, std::size_t length, bool strictFirst)
{
    Result result;
    if (!bytes || length == 0) {
        result.error = "The data is empty.";
        return result;
    }
    if (length > kMaxTextBytes) {
        result.error = "The file is too large to be an archive of this application.";
        return result;
    }
    if (strictFirst) {
        if (QRVNObjectRef tree = UrbaJsonReader::parse(bytes, length, {kMaxTreeDepth, kMaxTreeValues})) {
            result.tree = std::move(tree);
            result.format = Format::JSON;
            return result;
        }
    }
    JsonTreeBuilder builder;
    bool ok = false;
    try {
        // The two flags ask for the whole input to be used, so text after the root is an error,
        // and for comments to be refused.
        ok = nlohmann::json::sax_parse(bytes, bytes + length, &builder, nlohmann::json::input_format_t::json, true, false);
    } catch (const std::exception&) {
        ok = false;
    }
    // The root is set as soon as the outermost value starts, so for text such as [1, it exists
    // although the parse failed. That is why the parser's answer is tested too.
    if (!ok || !builder.root) {
        result.error = builder.tooDeep  ? tooDeepReason("JSON text")
                       : builder.tooMany ? tooManyReason("JSON text")
                                         : "The data is not JSON text.";
        return result;
    }
    result.tree = builder.root;
    result.format = Format::JSON;
    return result;
}

// When both attempts fail, a limit hit by the property list reader is reported first, then one hit
// by the JSON reader, and otherwise a neutral message. JSON nested too deeply thus keeps its own
// reason, although the first attempt only said that it is no property list.
UrbaPlistReader::Result UrbaPlistReader::parse(const std::uint8_t* bytes, std::size_t length)
{
    Result plist = parsePropertyList(bytes, length);
    if (plist.tree)
        return plist;
    Result json = parseJSON(bytes, length);
    if (json.tree)
        return json;
    if (plist.error.find("deeply") != std::string::npos || plist.error.find("large") != std::string::npos)
        json.error = plist.error;
    else if (json.error.find("deeply") == std::string::npos && json.error.find("large") == std::string::npos)
        json.error = "The data is neither a property list nor JSON text.";
    return json;
}

// Collects six bits for each character and gives out a byte once eight are there. TWE= gives 77
// after the W with four bits left, then 97 after the E with two left. On false, out may hold the
// bytes decoded so far.
bool UrbaPlistReader::decodeBase64(const std::string& text, std::vector<std::uint8_t>& out)
{
    out.clear();
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int bits = 0;
    int padding = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        // Once a '=' was seen, only white space and more '=' may follow.
        if (padding)
            return false;
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else return false;
        // Older bits may fall off the top of acc: at most twelve are still needed at any time.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((acc >> bits) & 0xFF));
        }
    }
    // Six bits left over mean a single character in the last group, which cannot make a byte.
    // Missing padding is accepted, so TWE decodes like TWE=, and empty text gives an empty result.
    return padding <= 2 && bits < 6;
}
