/*
 * Turns JSON bytes into a tree with one loop and an explicit stack of open containers. The loop
 * takes a token, links the new value to the container on top of the stack and, if the value is a
 * container itself, pushes it so that later values land inside it. The scanning helpers share one
 * read position and throw on text they refuse, so no failure codes pass between them. The entry
 * point turns that exception into an empty answer, and the half-built tree is dropped.
 */
#include "engine/model/UrbaJsonReader.h"

#include "engine/model/UrbaRealCache.h"
#include "engine/model/UrbaUtf8.h"

#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNNull.h"
#include "foundation/model/QRVNNumber.h"
#include "foundation/model/QRVNString.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Thrown for anything the one-pass reader does not take; the caller then reads the text the general way.
struct NotTaken {};

// The four characters JSON allows between tokens; std::isspace would also accept a vertical tab
// and a form feed, and depends on the locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Serves one document: position, stack and value count are never reset, so each text needs a new
// parser. The bytes are read in place and must outlive it.
class Parser {
public:
    Parser(const std::uint8_t* bytes, std::size_t length, const UrbaJsonReader::Limits& limits)
        : p_(reinterpret_cast<const char*>(bytes)), end_(p_ + length), limits_(limits)
    {
    }

    // For {"a":[1,2]} the object becomes the root and is pushed, the key is stored in its frame,
    // and the array is placed under that key and pushed. The two numbers go into the array, ']'
    // returns to the object, and '}' empties the stack and ends the loop.
    QRVNObjectRef document()
    {
        QRVNObjectRef root;
        for (;;) {
            skipSpace();
            if (p_ == end_)
                throw NotTaken{};
            if (!stack_.empty()) {
                Frame& top = stack_.back();
                // Tested before the comma, so that an empty container can close. A key still
                // waiting for its value, as in {"a":}, is refused.
                if (*p_ == (top.dict ? '}' : ']')) {
                    if (top.dict && top.haveKey)
                        throw NotTaken{};
                    ++p_;
                    stack_.pop_back();
                    if (stack_.empty())
                        break;
                    // A nested container counts as a value of its parent only now that it is
                    // closed; until then the parent's haveKey stays set.
                    afterValue();
                    continue;
                }
                // With a key pending, the comma was already consumed before that key, so none is
                // expected here. After a trailing comma, '}' fails the key test below and ']'
                // fails in number().
                if (top.count > 0 && !top.haveKey) {
                    if (*p_ != ',')
                        throw NotTaken{};
                    ++p_;
                    skipSpace();
                    // Text cut off after a comma: neither a key nor a value follows.
                    if (p_ == end_)
                        throw NotTaken{};
                }
                if (top.dict && !top.haveKey) {
                    if (*p_ != '"')
                        throw NotTaken{};
                    ++p_;
                    string(top.key);
                    skipSpace();
                    if (p_ == end_ || *p_ != ':')
                        throw NotTaken{};
                    ++p_;
                    top.haveKey = true;
                    continue;
                }
            }
            // Containers and scalars count, keys do not: {"a":[1,2]} makes four values.
            if (++values_ > limits_.maxValues)
                throw NotTaken{};
            const char c = *p_;
            if (c == '{' || c == '[') {
                // The stack holds the containers already open, so with a limit of 2 a third nested
                // one is refused.
                if (stack_.size() >= static_cast<std::size_t>(limits_.maxDepth))
                    throw NotTaken{};
                ++p_;
                Frame frame;
                QRVNObjectRef container;
                if (c == '{') {
                    container = frame.dict = QRVNDictionary::make();
                    frame.dict->reserve(8);
                }
                else
                    container = frame.array = QRVNArray::make();
                // Must come before the push: place() uses the top frame, which still has to be the
                // parent. Parent and frame then share one container, so values added through the
                // frame appear in the tree.
                place(container, root);
                stack_.push_back(std::move(frame));
                continue;
            }
            QRVNObjectRef v;
            if (c == '"') {
                ++p_;
                std::string text;
                string(text);
                v = QRVNString::make(std::move(text));
            } else if (c == 't') {
                literal("true");
                v = QRVNNumber::boolean(true);
            } else if (c == 'f') {
                literal("false");
                v = QRVNNumber::boolean(false);
            } else if (c == 'n') {
                literal("null");
                v = QRVNNull::null();
            } else {
                v = number();
            }
            // True here means a scalar root. The loop has to end then, because afterValue() needs
            // an open container.
            if (place(std::move(v), root))
                break;
            afterValue();
        }
        skipSpace();
        // Only white space may follow the root; a second value or a stray bracket is refused.
        if (p_ != end_)
            throw NotTaken{};
        return root;
    }

private:
    // One open container and how far it has been read. Exactly one of the two pointers is set, and
    // key has a meaning only while haveKey is true.
    struct Frame {
        std::shared_ptr<QRVNDictionary> dict;   // else an array
        std::shared_ptr<QRVNArray> array;
        std::string key;
        bool haveKey = false;
        std::size_t count = 0;
    };

    const char* p_;
    const char* end_;
    UrbaJsonReader::Limits limits_;
    std::size_t values_ = 0;
    std::vector<Frame> stack_;
    UrbaRealCache reals_;

    void skipSpace()
    {
        while (p_ < end_ && isSpace(*p_))
            ++p_;
    }

    // Checks the remaining length before comparing, so a word cut off at the end is refused.
    // Letters after the word, as in truex, are caught by the caller's next check for a comma, a
    // bracket or the end.
    void literal(const char* word)
    {
        const std::size_t n = std::strlen(word);
        if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0)
            throw NotTaken{};
        p_ += n;
    }

    // Answers true when the value is the root (the document holds nothing else).
    bool place(QRVNObjectRef v, QRVNObjectRef& root)
    {
        if (stack_.empty()) {
            root = std::move(v);
            return true;
        }
        Frame& top = stack_.back();
        if (top.dict) {
            // The key is moved out of the frame; string() clears and refills it for the next
            // entry.
            if (!top.dict->addObject(std::move(top.key), std::move(v)))
                throw NotTaken{};   // a repeated key is left to the general reader
        } else {
            top.array->append(std::move(v));
        }
        return false;
    }

    // Closes one entry of the top container: the count makes a comma due before the next one, and
    // a dictionary expects a key again.
    void afterValue()
    {
        Frame& top = stack_.back();
        ++top.count;
        top.haveKey = false;
    }


    // Reads exactly four hex digits of either case, most significant first: 00e9 gives 0xE9.
    std::uint32_t hex4()
    {
        if (end_ - p_ < 4)
            throw NotTaken{};
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
            else throw NotTaken{};
        }
        return v;
    }

    // One well-formed UTF-8 sequence starting at p_ (its first byte at or above 0x80), copied out.
    void utf8Sequence(std::string& out)
    {
        const auto* s = reinterpret_cast<const unsigned char*>(p_);
        const std::ptrdiff_t left = end_ - p_;
        // Checks the byte at offset i; the length test comes first, so a sequence cut off by the
        // end of the text is refused without reading past it.
        const auto cont = [&](int i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
            if (i >= left || s[i] < lo || s[i] > hi)
                throw NotTaken{};
        };
        int n;
        const unsigned char b = s[0];
        // The narrowed second-byte ranges keep out what is not well formed: after E0 and F0
        // overlong forms, after ED the surrogates, after F4 code points above 10FFFF. C0, C1,
        // stray continuation bytes and F5 upwards match no branch.
        if (b >= 0xC2 && b <= 0xDF) { n = 2; cont(1); }
        else if (b == 0xE0) { n = 3; cont(1, 0xA0); cont(2); }
        else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) { n = 3; cont(1); cont(2); }
        else if (b == 0xED) { n = 3; cont(1, 0x80, 0x9F); cont(2); }
        else if (b == 0xF0) { n = 4; cont(1, 0x90); cont(2); cont(3); }
        else if (b >= 0xF1 && b <= 0xF3) { n = 4; cont(1); cont(2); cont(3); }
        else if (b == 0xF4) { n = 4; cont(1, 0x80, 0x8F); cont(2); cont(3); }
        else throw NotTaken{};
        out.append(p_, static_cast<std::size_t>(n));
        p_ += n;
    }

    // The rest of a string whose opening quote was read.
    void string(std::string& out)
    {
        out.clear();
        for (;;) {
            const char* stop = p_;
            // Plain ASCII is copied as a whole run; the scan stops at a quote, a backslash, a
            // control character or a byte of a longer sequence, which are handled below.
            while (stop < end_ && *stop != '"' && *stop != '\\' && static_cast<unsigned char>(*stop) >= 0x20 &&
                   static_cast<unsigned char>(*stop) < 0x80)
                ++stop;
            out.append(p_, static_cast<std::size_t>(stop - p_));
            p_ = stop;
            if (p_ == end_)
                throw NotTaken{};
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return;
            }
            // JSON requires control characters inside strings to be escaped, so a raw line break
            // or tab is refused.
            if (c < 0x20)
                throw NotTaken{};
            if (c >= 0x80) {
                utf8Sequence(out);
                continue;
            }
            // An escape.
            if (end_ - p_ < 2)
                throw NotTaken{};
            const char e = p_[1];
            p_ += 2;
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t cp = hex4();
                // A low surrogate is valid only as the second half of a pair, so one that comes
                // first is refused.
                if (cp >= 0xDC00 && cp <= 0xDFFF)
                    throw NotTaken{};
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                        throw NotTaken{};
                    p_ += 2;
                    const std::uint32_t low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        throw NotTaken{};
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                UrbaUtf8::append(out, cp);
                break;
            }
            default:
                throw NotTaken{};
            }
        }
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?: an integer within 64 bits, else a real.
    QRVNObjectRef number()
    {
        const char* first = p_;
        const char* c = p_;
        if (c < end_ && *c == '-')
            ++c;
        if (c == end_ || !isDigit(*c))
            throw NotTaken{};
        // A leading zero stands alone. In 01 the number ends after the 0, and the leftover 1 is
        // refused by the caller.
        if (*c == '0')
            ++c;
        else
            while (c < end_ && isDigit(*c))
                ++c;
        bool integral = true;
        if (c < end_ && *c == '.') {
            integral = false;
            ++c;
            if (c == end_ || !isDigit(*c))
                throw NotTaken{};
            while (c < end_ && isDigit(*c))
                ++c;
        }
        if (c < end_ && (*c == 'e' || *c == 'E')) {
            integral = false;
            ++c;
            if (c < end_ && (*c == '+' || *c == '-'))
                ++c;
            if (c == end_ || !isDigit(*c))
                throw NotTaken{};
            while (c < end_ && isDigit(*c))
                ++c;
        }
        p_ = c;
        // Only the spelling decides the kind: 1 becomes an integer, while 1.0 and 1e0 become
        // reals.
        if (integral) {
            std::int64_t v = 0;
            const auto r = std::from_chars(first, c, v);
            if (r.ec != std::errc() || r.ptr != c)
                throw NotTaken{};   // beyond 64 bits: the general reader decides
            return QRVNNumber::integer(v);
        }
        double d = 0;
        const auto r = std::from_chars(first, c, d);
        // A real outside the range of double, such as 1e400, is reported as an error and not
        // taken.
        if (r.ec != std::errc() || r.ptr != c)
            throw NotTaken{};
        // The cache belongs to this parser, so it lasts for one document.
        return reals_.real(d);
    }
};

} // namespace

QRVNObjectRef UrbaJsonReader::parse(const std::uint8_t* bytes, std::size_t length, const Limits& limits)
{
    if (!bytes || length == 0)
        return nullptr;
    try {
        Parser parser(bytes, length, limits);
        return parser.document();
    } catch (const NotTaken&) {
        return nullptr;
    }
}
