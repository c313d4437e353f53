/*
 * Reads a narrow form of XML property list in one forward pass, building the tree as it goes. A
 * cursor moves through the caller's bytes while a stack of open containers stands in for
 * recursion: each finished value goes into the container on top, and the value that finds the
 * stack empty is the root. Whatever departs from the form, passes a limit or ends too early throws
 * NotTaken from any depth, and parse turns that into a null answer. Null therefore means not read
 * here, which is not a verdict that the text is invalid.
 */
#include "engine/model/UrbaXmlPlistReader.h"

#include "engine/model/UrbaPlistReader.h"
#include "engine/model/UrbaRealCache.h"

#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNData.h"
#include "foundation/model/QRVNDate.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNNumber.h"
#include "foundation/model/QRVNString.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Thrown for anything outside the strict form; the caller then reads the text the general way.
struct NotTaken {};

// The four characters XML counts as white space; std::isspace would depend on the locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Days from 1970-01-01 to the date in the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Counts years from March, so that a leap day falls at the end of a year and does not shift
    // the months after it. January and February belong to the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Days before the month within a year from March: March gives 0, April (153 + 2) / 5 = 31, May
    // 61. The -3 wraps as an unsigned number, but the sum comes out right.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era is 400 years or 146097 days. For 2001-01-01 the year becomes 2000, era 5, doy and doe
    // 306: 730485 + 306 - 719468 = 11323 days.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// These three match the prolog UrbaPlistWriter::xml writes and have to change together with it.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr const char* kDocumentType =
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">";
constexpr const char* kRootTag = "<plist version=\"1.0\">";

class Parser {
public:
    // Borrows the bytes, which must outlive the parser. end_ is computed from p_, so p_ has to
    // stay declared before it.
    Parser(const std::uint8_t* bytes, std::size_t length, const UrbaXmlPlistReader::Limits& limits)
        : p_(reinterpret_cast<const char*>(bytes)), end_(p_ + length), limits_(limits)
    {
    }

    QRVNObjectRef document()
    {
        // Only the prolog property lists are written with is read here; any other declaration, document
        // type or root tag (other attributes, an internal subset, bytes the general parser refuses) is
        // left to the general reader.
        skipMisc();
        if (at("<?xml")) {
            if (!at(kDeclaration))
                throw NotTaken{};
            p_ += std::strlen(kDeclaration);
            skipMisc();
        }
        if (at("<!DOCTYPE")) {
            if (!at(kDocumentType))
                throw NotTaken{};
            p_ += std::strlen(kDocumentType);
            skipMisc();
        }
        if (at(kRootTag))
            p_ += std::strlen(kRootTag);
        else if (at("<plist>"))
            p_ += std::strlen("<plist>");
        else
            throw NotTaken{};
        // Reads exactly one value; a second one makes the test for the closing tag fail.
        QRVNObjectRef root = value();
        skipMisc();
        expect("</plist>");
        skipMisc();
        if (p_ != end_)
            throw NotTaken{};
        return root;
    }

private:
    // An open container. Exactly one of dict and array is set; key holds a dictionary's key until
    // its value arrives, and haveKey tells whether one is waiting.
    struct Frame {
        std::shared_ptr<QRVNDictionary> dict;   // else an array
        std::shared_ptr<QRVNArray> array;
        std::string key;
        bool haveKey = false;
    };

    const char* p_;
    const char* end_;
    UrbaXmlPlistReader::Limits limits_;
    // Counts scalars and containers, but not dictionary keys.
    std::size_t values_ = 0;
    std::vector<Frame> stack_;
    // Reused by textUntilClose for text with entities. The view it answers may point in here, so
    // it has to be used or copied before the next call.
    std::string text_;
    UrbaRealCache reals_;

    bool at(const char* literal) const
    {
        // The length is compared first, so near the end of the input this answers false and reads
        // nothing past it.
        const std::size_t n = std::strlen(literal);
        return static_cast<std::size_t>(end_ - p_) >= n && std::memcmp(p_, literal, n) == 0;
    }

    void expect(const char* literal)
    {
        if (!at(literal))
            throw NotTaken{};
        p_ += std::strlen(literal);
    }

    const char* find(char c) const
    {
        const auto* hit = static_cast<const char*>(std::memchr(p_, c, static_cast<std::size_t>(end_ - p_)));
        if (!hit)
            throw NotTaken{};
        return hit;
    }

    void skipPast(const char* marker)
    {
        const std::size_t n = std::strlen(marker);
        for (;;) {
            // A comment that is never closed ends here, as find throws when the character does not
            // occur again.
            p_ = find(marker[0]);
            if (at(marker)) {
                p_ += n;
                return;
            }
            ++p_;
        }
    }

    // Whitespace and comments between elements.
    void skipMisc()
    {
        for (;;) {
            while (p_ < end_ && isSpace(*p_))
                ++p_;
            if (end_ - p_ < 4 || p_[0] != '<' || p_[1] != '!' || !at("<!--"))
                return;
            p_ += 4;
            skipPast("-->");
        }
    }

    // Past "</" name ">" at p_.
    void closeTag(std::string_view name)
    {
        // Checks the slash, the name and the '>', but not the '<', on which callers must already
        // stand. Space before the '>' is not accepted.
        if (static_cast<std::size_t>(end_ - p_) < name.size() + 3 || p_[1] != '/' ||
            std::memcmp(p_ + 2, name.data(), name.size()) != 0 || p_[2 + name.size()] != '>')
            throw NotTaken{};
        p_ += name.size() + 3;
    }

    // The character data up to the closing tag of `name`, with the named entities replaced. Text without entities
    // is answered in place, without a copy.
    std::string_view textUntilClose(std::string_view name)
    {
        {
            const char* stop = p_;
            while (stop < end_ && *stop != '<' && *stop != '&' && *stop != '\r')
                ++stop;
            // A nested element, comment or CDATA section also stops at '<' and is then refused by
            // closeTag.
            if (stop < end_ && *stop == '<') {
                const std::string_view text(p_, static_cast<std::size_t>(stop - p_));
                p_ = stop;
                closeTag(name);
                return text;
            }
        }
        // Starts over from p_, which the scan above has not moved.
        text_.clear();
        for (;;) {
            // Up to the next tag, then back to the first entity or carriage return before it.
            const char* stop = static_cast<const char*>(std::memchr(p_, '<', static_cast<std::size_t>(end_ - p_)));
            if (!stop)
                stop = end_;
            // Each search looks only as far as the stop found before it, so the nearest of the
            // three wins. In a&amp;b the rounds append a, then the ampersand, then b.
            if (const void* amp = std::memchr(p_, '&', static_cast<std::size_t>(stop - p_)))
                stop = static_cast<const char*>(amp);
            if (const void* cr = std::memchr(p_, '\r', static_cast<std::size_t>(stop - p_)))
                stop = static_cast<const char*>(cr);
            text_.append(p_, static_cast<std::size_t>(stop - p_));
            p_ = stop;
            // XML parsers turn carriage returns into line feeds, so such text is left to the
            // general reader.
            if (p_ == end_ || *p_ == '\r')
                throw NotTaken{};
            if (*p_ == '<')
                break;
            // The five names XML predefines; a numeric reference such as &#10; is refused.
            // Replaced text is not scanned again, so &amp;lt; yields the four characters &lt;.
            if (at("&amp;")) { text_ += '&'; p_ += 5; }
            else if (at("&lt;")) { text_ += '<'; p_ += 4; }
            else if (at("&gt;")) { text_ += '>'; p_ += 4; }
            else if (at("&quot;")) { text_ += '"'; p_ += 6; }
            else if (at("&apos;")) { text_ += '\''; p_ += 6; }
            else throw NotTaken{};
        }
        closeTag(name);
        return text_;
    }

    // A value element's name, past its '>'; selfClosing for "<name/>".
    std::string_view openTag(bool& selfClosing)
    {
        // Takes lower-case names without attributes or spaces. The tag answered points into the
        // input and stays valid as p_ moves on.
        if (p_ >= end_ || *p_ != '<')
            throw NotTaken{};
        const char* name = ++p_;
        while (p_ < end_ && *p_ >= 'a' && *p_ <= 'z')
            ++p_;
        const std::string_view tag(name, static_cast<std::size_t>(p_ - name));
        selfClosing = at("/>");
        if (selfClosing)
            p_ += 2;
        else
            expect(">");
        return tag;
    }

    static QRVNObjectRef integerValue(std::string_view text)
    {
        const char* first = text.data();
        const char* last = first + text.size();
        // Steps over a leading '-' by adding the comparison's 0 or 1.
        const char* digits = first + (first < last && *first == '-');
        // Decimal only: no sign but '-', no leading zeros (other readers take those as octal), no spaces.
        if (digits == last || (*digits == '0' && digits + 1 != last))
            throw NotTaken{};
        for (const char* c = digits; c < last; ++c)
            if (!isDigit(*c))
                throw NotTaken{};
        std::int64_t v = 0;
        // Refuses what does not fit 64 bits, such as 9223372036854775808, where a wrapped value
        // would go unnoticed.
        const auto r = std::from_chars(first, last, v);
        if (r.ec != std::errc() || r.ptr != last)
            throw NotTaken{};
        return QRVNNumber::integer(v);
    }

    QRVNObjectRef realValue(std::string_view text)
    {
        // -?digits(.digits)?([eE][+-]?digits)?
        const char* c = text.data();
        const char* last = c + text.size();
        // At least one digit is required, so .5 and 5. are refused although from_chars would take
        // them. The words formatReal writes for NaN and the infinities fail here too.
        const auto digits = [&] {
            const char* from = c;
            while (c < last && isDigit(*c))
                ++c;
            if (c == from)
                throw NotTaken{};
        };
        if (c < last && *c == '-')
            ++c;
        digits();
        if (c < last && *c == '.') {
            ++c;
            digits();
        }
        if (c < last && (*c == 'e' || *c == 'E')) {
            ++c;
            if (c < last && (*c == '+' || *c == '-'))
                ++c;
            digits();
        }
        if (c != last)
            throw NotTaken{};
        double v = 0;
        const auto r = std::from_chars(text.data(), last, v);
        if (r.ec != std::errc() || r.ptr != last)
            throw NotTaken{};
        // Equal reals may share one object through the cache.
        return reals_.real(v);
    }

    static QRVNObjectRef dateValue(std::string_view t)
    {
        // YYYY-MM-DDTHH:MM:SSZ
        if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != 'Z')
            throw NotTaken{};
        const auto number = [&](std::size_t at, std::size_t n) {
            unsigned v = 0;
            for (std::size_t i = at; i < at + n; ++i) {
                if (!isDigit(t[i]))
                    throw NotTaken{};
                v = v * 10 + static_cast<unsigned>(t[i] - '0');
            }
            return v;
        };
        const unsigned year = number(0, 4), month = number(5, 2), day = number(8, 2);
        const unsigned hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
        if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
            throw NotTaken{};
        // 2001-01-02T00:00:00Z is 11324 days, or 978393600 seconds; less the 978307200 of the
        // reference date, 86400 remain.
        const std::int64_t unix = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
        const std::int64_t sinceReference = unix - static_cast<std::int64_t>(QRVNDate::kReferenceDateUnixSeconds);
        // Whole seconds within 32 bits, as the general reader holds them.
        if (sinceReference < std::numeric_limits<std::int32_t>::min() || sinceReference > std::numeric_limits<std::int32_t>::max())
            throw NotTaken{};
        return std::make_shared<QRVNDate>(static_cast<double>(sinceReference));
    }

    QRVNObjectRef scalar(std::string_view tag, bool selfClosing)
    {
        if (tag == "string")
            return QRVNString::make(selfClosing ? std::string() : std::string(textUntilClose(tag)));
        // Accepted as an empty element only; a pair of opening and closing tags is refused.
        if (tag == "true" || tag == "false") {
            if (!selfClosing)
                throw NotTaken{};
            return QRVNNumber::boolean(tag == "true");
        }
        // An empty string element was answered above; for the remaining types an empty element has
        // no value to read.
        if (selfClosing)
            throw NotTaken{};
        if (tag == "integer")
            return integerValue(textUntilClose(tag));
        if (tag == "real")
            return realValue(textUntilClose(tag));
        if (tag == "date")
            return dateValue(textUntilClose(tag));
        if (tag == "data") {
            std::vector<std::uint8_t> bytes;
            // The decoder ignores white space, so the indented lines the writer makes need no
            // joining first.
            if (!UrbaPlistReader::decodeBase64(std::string(textUntilClose(tag)), bytes))
                throw NotTaken{};
            return std::make_shared<QRVNData>(std::move(bytes));
        }
        throw NotTaken{};
    }

    // Places a finished value in the open container; answers true when it is the root.
    bool place(QRVNObjectRef v, QRVNObjectRef& root)
    {
        if (stack_.empty()) {
            root = std::move(v);
            return true;
        }
        Frame& top = stack_.back();
        if (top.dict) {
            // Moving the key out is harmless even on refusal, because the throw ends the whole
            // parse.
            if (!top.dict->addObject(std::move(top.key), std::move(v)))
                throw NotTaken{};   // a repeated key is left to the general reader
            // The dictionary expects a key again, which value checks on its next round.
            top.haveKey = false;
        } else {
            top.array->append(std::move(v));
        }
        return false;
    }

    // Each round handles one closing tag, key or value. For a dictionary with key a and integer 1
    // the rounds are: open and push, store the key, place the number, then close, pop and answer
    // the root.
    QRVNObjectRef value()
    {
        QRVNObjectRef root;
        for (;;) {
            skipMisc();
            if (at("</")) {
                // No container is open, so the list holds no value at all.
                if (stack_.empty())
                    throw NotTaken{};
                Frame& top = stack_.back();
                if (top.dict) {
                    // A key without a value.
                    if (top.haveKey)
                        throw NotTaken{};
                    expect("</dict>");
                } else {
                    expect("</array>");
                }
                stack_.pop_back();
                // The outermost container has closed; root was set when it was opened.
                if (stack_.empty())
                    return root;
                continue;
            }
            if (!stack_.empty() && stack_.back().dict && !stack_.back().haveKey) {
                Frame& top = stack_.back();
                expect("<key>");
                top.key = std::string(textUntilClose("key"));
                // An empty key is left to the general reader (and so is a repeated one, when its value is placed).
                if (top.key.empty())
                    throw NotTaken{};
                top.haveKey = true;
                continue;
            }
            // Counted before the value is built. The stack may stand at maxDepth here, so the
            // deepest container can still hold scalars, while the test further down keeps another
            // container out.
            if (++values_ > limits_.maxValues || stack_.size() > static_cast<std::size_t>(limits_.maxDepth))
                throw NotTaken{};
            bool selfClosing = false;
            const std::string_view tag = openTag(selfClosing);
            if (tag == "dict" || tag == "array") {
                // Containers nest at most maxDepth deep (the root container is the first level).
                if (stack_.size() >= static_cast<std::size_t>(limits_.maxDepth))
                    throw NotTaken{};
                Frame frame;
                QRVNObjectRef container;
                if (tag == "dict") {
                    container = frame.dict = QRVNDictionary::make();
                    frame.dict->reserve(8);
                }
                else
                    container = frame.array = QRVNArray::make();
                // Placed in its parent while still empty and filled later through the shared
                // pointer in its frame. This has to come before the push, or the container would
                // be added to itself.
                const bool isRoot = place(container, root);
                // An empty container has nothing to read and is not pushed; otherwise the next
                // closing tag, its parent's, would be taken for its own.
                if (selfClosing) {
                    if (isRoot)
                        return root;
                    continue;
                }
                stack_.push_back(std::move(frame));
                continue;
            }
            // A scalar is the root only when no container is open, and then nothing more is to be
            // read.
            if (place(scalar(tag, selfClosing), root))
                return root;
        }
    }
};

} // namespace

QRVNObjectRef UrbaXmlPlistReader::parse(const std::uint8_t* bytes, std::size_t length, const Limits& limits)
{
    if (!bytes || length == 0)
        return nullptr;
    try {
        Parser parser(bytes, length, limits);
        // Takes NotTaken alone; other exceptions, such as running out of memory, pass on to the
        // caller. A partly built tree is released as the stack unwinds.
        return parser.document();
    } catch (const NotTaken&) {
        return nullptr;
    }
}
