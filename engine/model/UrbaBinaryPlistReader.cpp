/*
 * Turns the bytes of a binary property list into a tree of values by going over one object graph
 * twice. parse() checks the magic and gives the bytes to a Reader, which takes the table layout
 * from the trailer, measures the graph from the top object, and builds values only when the
 * nesting and the totals are within the limits. That order must stay: build() reads data, text and
 * references without checking their bounds again, because measure() has done so. A refusal is
 * thrown from wherever it is found and ends up as the error text of the Result.
 */
#include "engine/model/UrbaBinaryPlistReader.h"

#include "engine/model/UrbaUtf8.h"

#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNData.h"
#include "foundation/model/QRVNDate.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNNull.h"
#include "foundation/model/QRVNNumber.h"
#include "foundation/model/QRVNString.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {
constexpr std::size_t kMagicBytes = 8;
constexpr std::size_t kTrailerBytes = 32;

enum Kind : std::uint8_t {
    kSimple = 0x0, kInteger = 0x1, kReal = 0x2, kDate = 0x3, kData = 0x4, kAscii = 0x5, kUtf16 = 0x6,
    kUid = 0x8, kArray = 0xA, kDictionary = 0xD,
};

// Thrown from any depth of the recursion to give up the whole read; parse() catches it and passes
// the reason to the caller.
struct Refused {
    std::string reason;
};

// Reads size bytes, most significant first, as an unsigned number: 01 02 gives 258. The caller
// must have checked that the bytes exist. A size above 8 would push the first bytes out of the 64
// bits.
std::uint64_t readBigEndian(const std::uint8_t* p, std::size_t size)
{
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

// One object's marker, where its body starts and its length (element count, bytes or code units).
struct ObjectHead {
    std::uint8_t kind = 0;
    std::uint8_t info = 0;
    std::size_t body = 0;
    std::uint64_t length = 0;
};

// Serves one parse. It borrows the bytes, which must outlive it. Objects are named by their index
// in the offset table, and the per-object vectors are indexed by the same number.
class Reader {
public:
    Reader(const std::uint8_t* bytes, std::size_t length, const UrbaBinaryPlistReader::Limits& limits)
        : b_(bytes), n_(length), limits_(limits)
    {
    }

    QRVNObjectRef read()
    {
        readTrailer();
        // Sized only after readTrailer() has held the object count against the length of the data,
        // so a false count cannot ask for huge vectors.
        count_.assign(static_cast<std::size_t>(numObjects_), 0);
        textBytes_.assign(static_cast<std::size_t>(numObjects_), 0);
        height_.assign(static_cast<std::size_t>(numObjects_), 0);
        state_.assign(static_cast<std::size_t>(numObjects_), 0);
        // Bounded, so that a file of millions of objects costs no more memory than before.
        if (numObjects_ <= kMaxSharedNumberObjects)
            numbers_.assign(static_cast<std::size_t>(numObjects_), nullptr);
        measure(top_, 0);
        // Containers were compared with the limits inside measure(); a top object that is itself a
        // leaf, such as one long text, meets them only here.
        if (count_[top_] > limits_.maxValues)
            throw Refused{"The property list is too large: it expands to more than " + std::to_string(limits_.maxValues) + " values."};
        if (textBytes_[top_] > limits_.maxBytes)
            throw Refused{"The property list is too large: it expands to more than " + std::to_string(limits_.maxBytes) +
                          " bytes of text and data."};
        return build(top_, false);
    }

private:
    const std::uint8_t* b_;
    std::size_t n_;
    UrbaBinaryPlistReader::Limits limits_;
    std::size_t offsetSize_ = 0, refSize_ = 0;
    std::uint64_t numObjects_ = 0, top_ = 0, tableOffset_ = 0;
    // Per object, filled by measure(): the values and bytes of its expanded tree (saturated just above the
    // limits), the nesting below it, and 0 unvisited / 1 being measured / 2 measured.
    std::vector<std::uint32_t> count_;
    std::vector<std::uint32_t> textBytes_;
    std::vector<std::uint16_t> height_;
    std::vector<std::uint8_t> state_;
    // Numbers and booleans made so far, by object: they cannot change, so every place that refers to one object
    // shares it (containers, text and data are copied at each place). Kept for files of up to
    // kMaxSharedNumberObjects objects.
    static constexpr std::uint64_t kMaxSharedNumberObjects = 1u << 18;
    mutable std::vector<QRVNObjectRef> numbers_;

    [[noreturn]] static void malformed(const std::string& what) { throw Refused{"The binary property list is malformed: " + what + "."}; }

    void readTrailer()
    {
        // The smallest list is 42 bytes: 8 of magic, one marker byte, a one-byte offset and the
        // 32-byte trailer.
        if (n_ < kMagicBytes + 2 + kTrailerBytes)
            malformed("it is too short");
        const std::uint8_t* t = b_ + n_ - kTrailerBytes;
        offsetSize_ = t[6];
        refSize_ = t[7];
        numObjects_ = readBigEndian(t + 8, 8);
        top_ = readBigEndian(t + 16, 8);
        tableOffset_ = readBigEndian(t + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            malformed("its offset or reference size is out of range");
        const std::uint64_t tableEnd = n_ - kTrailerBytes;
        // The table must start after at least one object byte and end before the trailer. Dividing
        // the room by the offset size avoids a product that could wrap. The last test holds
        // because an object needs at least its marker byte. In a 42-byte list the table starts at
        // 9 and tableEnd is 10, so both quotient and difference allow exactly one object.
        if (numObjects_ < 1 || tableOffset_ < kMagicBytes + 1 || tableOffset_ > tableEnd ||
            numObjects_ > (tableEnd - tableOffset_) / offsetSize_ || numObjects_ > tableOffset_ - kMagicBytes)
            malformed("its offset table does not fit the file");
        if (top_ >= numObjects_)
            malformed("its top object does not exist");
    }

    // The object number must be below numObjects_, which holds for top_ and for whatever
    // reference() returns. The result lies inside the object area, so the marker byte can be read
    // without another check.
    std::size_t offsetOf(std::uint64_t object) const
    {
        const std::uint64_t at = readBigEndian(b_ + tableOffset_ + object * offsetSize_, offsetSize_);
        if (at < kMagicBytes || at >= tableOffset_)
            malformed("an object lies outside the object area");
        return static_cast<std::size_t>(at);
    }

    // The body [from, from + size) must lie inside the object area.
    void require(std::size_t from, std::uint64_t size) const
    {
        // The first test keeps the subtraction from wrapping, and comparing with the remaining
        // room instead of adding from and size lets size be any 64-bit value. An empty body may
        // start exactly at the table.
        if (from > tableOffset_ || size > tableOffset_ - from)
            malformed("an object runs past the object area");
    }

    ObjectHead head(std::uint64_t object) const
    {
        ObjectHead h;
        const std::size_t at = offsetOf(object);
        h.kind = b_[at] >> 4;
        h.info = b_[at] & 0x0F;
        h.body = at + 1;
        h.length = h.info;
        const bool counted = h.kind == kData || h.kind == kAscii || h.kind == kUtf16 || h.kind == kArray || h.kind == kDictionary;
        // A low nibble of 15 means the length follows as an integer of 1, 2, 4 or 8 bytes. For the
        // bytes 5F 10 14 the kind is ASCII text, 10 announces a one-byte integer, the length is 20
        // and the body starts three bytes after the first marker. The length itself is held
        // against the object area later, in measure().
        if (counted && h.info == 0x0F) {
            require(h.body, 1);
            const std::uint8_t marker = b_[h.body];
            if ((marker >> 4) != kInteger || (marker & 0x0F) > 3)
                malformed("a length is not an integer");
            const std::size_t size = std::size_t{1} << (marker & 0x0F);
            require(h.body + 1, size);
            h.length = readBigEndian(b_ + h.body + 1, size);
            h.body += 1 + size;
        }
        return h;
    }

    // Reads without a bounds check, so the position must lie within the references that
    // referenceCount() has accepted. The check here is on the number read, which afterwards
    // indexes the per-object vectors.
    std::uint64_t reference(std::size_t at) const
    {
        const std::uint64_t ref = readBigEndian(b_ + at, refSize_);
        if (ref >= numObjects_)
            malformed("a reference names no object");
        return ref;
    }

    // The number of references a container holds (keys and values of a dictionary), checked to fit.
    std::uint64_t referenceCount(const ObjectHead& h) const
    {
        // Doubling can wrap only for lengths far above the size of the data, and those are refused
        // by the first test below whatever refs has become.
        const std::uint64_t refs = h.kind == kDictionary ? h.length * 2 : h.length;
        if (h.length > n_ || refs > (tableOffset_ - std::min<std::uint64_t>(h.body, tableOffset_)) / refSize_)
            malformed("a container runs past the object area");
        return refs;
    }

    // Keeps a running total from wrapping when shared objects multiply it. Once past the limit it
    // stays at limit + 1: with a limit of 100, 60 + 50 gives 101, and adding more gives 101 again.
    std::size_t saturatedAdd(std::size_t a, std::size_t b, std::size_t limit) const
    {
        const std::size_t sum = a + b;
        return (sum < a || sum > limit) ? limit + 1 : sum;
    }

    // Walks the graph once (each object measured once, however often it is referred to), refusing cycles and
    // nesting beyond the limit before any value is made.
    void measure(std::uint64_t object, int depth)
    {
        if (depth > limits_.maxDepth)
            throw tooDeep();
        if (state_[object] == 1)
            throw Refused{"The property list is nested too deeply: an object contains itself."};
        if (state_[object] == 2) {
            // The subtree is not walked again; its stored height tells whether it still fits at
            // this depth. With a limit of 5, an object of height 3 first met at depth 1 passes,
            // but met again at depth 3 it is refused, since 3 + 3 exceeds 5.
            if (depth + height_[object] > limits_.maxDepth)
                throw tooDeep();
            return;
        }
        // Set before the children are visited, so that reaching this object again on the way down
        // shows up as state 1, a cycle.
        state_[object] = 1;
        const ObjectHead h = head(object);
        std::size_t count = 1;
        std::size_t bytes = 0;
        int height = 0;
        switch (h.kind) {
        case kData:
        case kAscii:
            require(h.body, h.length);
            bytes = static_cast<std::size_t>(h.length);
            break;
        case kUtf16:
            // Checked before doubling, so that the byte count passed to require() cannot wrap.
            if (h.length > n_)
                malformed("a text runs past the object area");
            require(h.body, h.length * 2);
            bytes = static_cast<std::size_t>(h.length * 2);
            break;
        case kArray:
        case kDictionary: {
            const std::uint64_t refs = referenceCount(h);
            for (std::uint64_t i = 0; i < refs; ++i) {
                const std::uint64_t child = reference(h.body + i * refSize_);
                measure(child, depth + 1);
                // Keys count as values too: a dictionary of two pairs of plain values measures 5,
                // itself and four children. The child's figures are complete here because
                // measure() has just returned for it.
                count = saturatedAdd(count, count_[child], limits_.maxValues);
                bytes = saturatedAdd(bytes, textBytes_[child], limits_.maxBytes);
                height = std::max(height, 1 + static_cast<int>(height_[child]));
            }
            if (count > limits_.maxValues)
                throw Refused{"The property list is too large: it expands to more than " + std::to_string(limits_.maxValues) + " values."};
            if (bytes > limits_.maxBytes)
                throw Refused{"The property list is too large: it expands to more than " + std::to_string(limits_.maxBytes) +
                              " bytes of text and data."};
            break;
        }
        // Numbers, dates, uids and simple values count as one value without text bytes. Their
        // bodies are not checked here; integer(), real() and the uid branch of build() do that
        // before reading them.
        default:
            break;
        }
        count_[object] = static_cast<std::uint32_t>(count);
        textBytes_[object] = static_cast<std::uint32_t>(bytes);
        height_[object] = static_cast<std::uint16_t>(height);
        state_[object] = 2;
    }

    Refused tooDeep() const
    {
        return Refused{"The property list is nested too deeply: more than " + std::to_string(limits_.maxDepth) + " levels."};
    }


    // Text of an ASCII or UTF-16 object. Keys holding NUL are refused (no file of this system has them);
    // a value's text ends at its first NUL.
    std::string text(const ObjectHead& h, bool isKey) const
    {
        std::string out;
        if (h.kind == kAscii) {
            out.assign(reinterpret_cast<const char*>(b_ + h.body), static_cast<std::size_t>(h.length));
        } else {
            out.reserve(static_cast<std::size_t>(h.length));
            const std::uint8_t* p = b_ + h.body;
            for (std::uint64_t i = 0; i < h.length; ++i) {
                std::uint32_t unit = (static_cast<std::uint32_t>(p[2 * i]) << 8) | p[2 * i + 1];
                // A high surrogate followed by a low one makes a single character above U+FFFF:
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600. The test on i keeps
                // the look-ahead inside the text.
                if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < h.length) {
                    const std::uint32_t low = (static_cast<std::uint32_t>(p[2 * i + 2]) << 8) | p[2 * i + 3];
                    if (low >= 0xDC00 && low < 0xE000) {
                        UrbaUtf8::append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                        ++i;
                        continue;
                    }
                }
                // A surrogate without its partner has no UTF-8 form and becomes the replacement
                // character U+FFFD.
                if (unit >= 0xD800 && unit < 0xE000)
                    unit = 0xFFFD;
                UrbaUtf8::append(out, unit);
            }
        }
        const std::size_t nul = out.find('\0');
        if (nul != std::string::npos) {
            if (isKey)
                throw Refused{"The property list holds text with NUL characters."};
            out.resize(nul);
        }
        return out;
    }

    QRVNObjectRef integer(const ObjectHead& h) const
    {
        if (h.info > 4)
            malformed("an integer has an unknown size");
        const std::size_t size = std::size_t{1} << h.info;
        require(h.body, size);
        const std::uint8_t* p = b_ + h.body;
        // Integers of 1, 2 and 4 bytes are unsigned, so a single FF is 255. Only the 8-byte form
        // carries a sign, and there eight FF bytes are -1.
        if (size < 8)
            return QRVNNumber::integer(static_cast<std::int64_t>(readBigEndian(p, size)));
        if (size == 8)
            return QRVNNumber::integer(static_cast<std::int64_t>(readBigEndian(p, 8)));
        // 128 bits, two's complement: kept exactly when it fits 64 bits, else as the nearest real, so that a
        // reader of an integer field sees it is out of range instead of a value cut to 64 bits.
        const std::uint64_t high = readBigEndian(p, 8);
        const std::uint64_t low = readBigEndian(p + 8, 8);
        if (high == 0 && low <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return QRVNNumber::integer(static_cast<std::int64_t>(low));
        if (high == ~std::uint64_t{0} && (low >> 63) == 1)
            return QRVNNumber::integer(static_cast<std::int64_t>(low));
        // The magnitude of a negative number is its complement plus one. For -2^64 the high half
        // is all ones and the low half 0, so ~high is 0, ~low rounds to 2^64 as a double, and the
        // result is -2^64.
        const bool negative = (high >> 63) == 1;
        const double magnitude = negative ? static_cast<double>(~high) * 18446744073709551616.0 + static_cast<double>(~low) + 1.0
                                          : static_cast<double>(high) * 18446744073709551616.0 + static_cast<double>(low);
        return QRVNNumber::real(negative ? -magnitude : magnitude);
    }

    double real(const std::uint8_t* p, std::size_t size) const
    {
        // measure() has not looked at this body, so the check must come before the bytes are read.
        // The size must be 4 or 8; build() admits nothing else.
        require(static_cast<std::size_t>(p - b_), size);
        if (size == 4) {
            const auto bits = static_cast<std::uint32_t>(readBigEndian(p, 4));
            float f;
            std::memcpy(&f, &bits, 4);
            return f;
        }
        const std::uint64_t bits = readBigEndian(p, 8);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }

    // Keys are read directly as strings instead of through build(), which is where a key that is
    // not text, or that holds NUL, is refused.
    std::string key(std::uint64_t object) const
    {
        const ObjectHead h = head(object);
        if (h.kind != kAscii && h.kind != kUtf16)
            malformed("a dictionary key is not text");
        return text(h, true);
    }

    QRVNObjectRef build(std::uint64_t object, bool isKey) const
    {
        QRVNObjectRef unshared;
        // Bound to the object's slot in numbers_ when sharing is on, otherwise to a local that is
        // dropped. Assigning to it below therefore both returns the value and keeps it for the
        // next reference. The vector is not resized during the recursion, so the binding stays
        // valid.
        QRVNObjectRef& number = numbers_.empty() ? unshared : numbers_[static_cast<std::size_t>(object)];
        if (number)
            return number;
        const ObjectHead h = head(object);
        if (isKey && h.kind != kAscii && h.kind != kUtf16)
            malformed("a dictionary key is not text");
        switch (h.kind) {
        case kSimple:
            if (h.info == 0x0)
                return QRVNNull::null();
            if (h.info == 0x8 || h.info == 0x9)
                return number = QRVNNumber::boolean(h.info == 0x9);
            malformed("an object has an unknown marker");
        case kInteger:
            return number = integer(h);
        case kReal:
            if (h.info != 2 && h.info != 3)
                malformed("a real has an unknown size");
            return number = QRVNNumber::real(real(b_ + h.body, std::size_t{1} << h.info));
        case kDate:
            if (h.info != 3)
                malformed("a date has an unknown size");
            return std::make_shared<QRVNDate>(real(b_ + h.body, 8));
        case kData:
            // No bounds check is needed here, as measure() has already required these bytes to lie
            // in the object area.
            return std::make_shared<QRVNData>(std::vector<std::uint8_t>(b_ + h.body, b_ + h.body + h.length));
        case kAscii:
        case kUtf16:
            return QRVNString::make(text(h, isKey));
        case kUid: {
            // The nibble is one less than the byte count, unlike the power of two used for
            // integers: 0x83 is followed by 4 bytes.
            const std::size_t size = std::size_t{h.info} + 1;
            if (size > 8)
                malformed("a uid has an unknown size");
            require(h.body, size);
            return QRVNNumber::integer(static_cast<std::int64_t>(readBigEndian(b_ + h.body, size)));
        }
        case kArray: {
            auto array = QRVNArray::make();
            array->mutableItems().reserve(static_cast<std::size_t>(h.length));
            for (std::uint64_t i = 0; i < h.length; ++i)
                array->append(build(reference(h.body + i * refSize_), false));
            return array;
        }
        case kDictionary: {
            auto dict = QRVNDictionary::make();
            dict->reserve(static_cast<std::size_t>(h.length));
            // All key references come first, then all value references. With 3 pairs and 2-byte
            // references the keys take the body's bytes 0 to 5 and the values start at byte 6.
            const std::size_t values = h.body + static_cast<std::size_t>(h.length) * refSize_;
            for (std::uint64_t i = 0; i < h.length; ++i) {
                const std::string k = key(reference(h.body + i * refSize_));
                dict->setObject(k, build(reference(values + i * refSize_), false));
            }
            return dict;
        }
        default:
            malformed("an object has an unknown marker");
        }
    }
};
} // namespace

bool UrbaBinaryPlistReader::isBinaryPropertyList(const std::uint8_t* bytes, std::size_t length)
{
    return bytes && length >= kMagicBytes && std::memcmp(bytes, "bplist00", kMagicBytes) == 0;
}

// On refusal the tree stays empty and error says why; on success error stays empty. Running out of
// memory is reported in the same way, while other exceptions pass through to the caller.
UrbaBinaryPlistReader::Result UrbaBinaryPlistReader::parse(const std::uint8_t* bytes, std::size_t length, const Limits& limits)
{
    Result result;
    if (!isBinaryPropertyList(bytes, length)) {
        result.error = "The data is not a binary property list.";
        return result;
    }
    try {
        Reader reader(bytes, length, limits);
        result.tree = reader.read();
    } catch (const Refused& refused) {
        result.error = refused.reason;
    } catch (const std::bad_alloc&) {
        result.error = "The property list is too large to be read.";
    }
    return result;
}
