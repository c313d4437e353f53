/*
 * Writes an object graph as a tree of plain values and reads such a tree back. An object that
 * occurs more than once is written in full at its first place, and its later places hold an alias
 * with the key path of the first. Reading looks that path up among finished values, or leaves a
 * placeholder that is resolved once the root is complete. In both directions a stack holds the
 * dictionary being worked on, so the keyed calls an object makes while coding itself reach its own
 * keys. Both the stack and the current slot must be restored after each nested object.
 */
#include "engine/model/UrbaCoder.h"

#include "engine/model/HZXAtomicFile.h"
#include "engine/model/HZXModelClasses.h"
#include "engine/model/HZXModelObject.h"
#include "engine/model/UrbaCoderAliasPlaceholder.h"
#include "engine/model/UrbaPlistReader.h"
#include "engine/model/UrbaPlistWriter.h"

#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNClassRegistry.h"
#include "foundation/model/QRVNData.h"
#include "foundation/model/QRVNDate.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNException.h"
#include "foundation/model/QRVNModelCoder.h"
#include "foundation/model/QRVNModelConstants.h"
#include "foundation/model/QRVNModelPlaceholder.h"
#include "foundation/model/QRVNNull.h"
#include "foundation/model/QRVNNumber.h"
#include "foundation/model/QRVNSet.h"
#include "foundation/model/QRVNString.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_set>

namespace {
// Without a parent the key stands directly in the root and is the whole path: "a" alone, but "a.b"
// under a parent path "a".
std::string childPath(const std::optional<std::string>& parent, const std::string& key) { return parent ? *parent + "." + key : key; }

// Strings, numbers, dates and the null object are written in full every time; everything else is aliased.
bool isAliasable(const QRVNObjectRef& object)
{
    // A growable string is the exception among strings: it is aliased like a container, and
    // encodeValue() writes it as a dictionary with its class name.
    if (auto text = qrvn_cast<QRVNString>(object))
        return text->isGrowable();
    return !qrvn_cast<QRVNNumber>(object) && !qrvn_cast<QRVNDate>(object) && !QRVNNull::isNull(object);
}

QRVNObjectRef aliasDictionary(const std::string& path)
{
    auto alias = QRVNDictionary::make();
    alias->setObject(UrbaCoder::kObjectAliasKey, QRVNString::make(path));
    return alias;
}

// Numeric text as the scalar readers take it: an integer, else a floating-point number, else 0.
bool parseNumericText(const std::string& text, std::int64_t& asInt, double& asReal, bool& isInt)
{
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n'))
        ++start;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    // std::from_chars does not accept a leading plus sign, so it is stepped over first.
    if (first < last && *first == '+')
        ++first;
    std::int64_t i = 0;
    const auto r = std::from_chars(first, last, i);
    // Trailing text after an integer is ignored, so "12abc" is 12. A point or exponent sends the
    // whole text on to the floating-point reading: "12.7" stays 12.7 and "1e3" becomes 1000. So
    // does an integer too large for 64 bits, which is then read as a double.
    if (r.ec == std::errc() && (r.ptr == last || (*r.ptr != '.' && *r.ptr != 'e' && *r.ptr != 'E'))) {
        asInt = i;
        asReal = static_cast<double>(i);
        isInt = true;
        return true;
    }
    // std::strtod needs a terminated string, which the pointer range does not promise.
    const std::string copy(first, last);
    char* end = nullptr;
    const double d = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str())
        return false;
    asReal = d;
    asInt = QRVNNumber::saturatedInt64(d);
    isInt = false;
    return true;
}

// The raw value as a whole number; false when it is a number or numeric text outside the signed 64-bit range
// (reals are cut toward zero, NaN and text that is no number read as 0).
bool int64FromRaw(const QRVNObjectRef& raw, std::int64_t& out)
{
    // Set first, so each path that returns true without a number, such as NaN, plain words or a
    // dictionary, yields 0.
    out = 0;
    // 2^63: the first double above the signed 64-bit range; every double below it converts exactly.
    constexpr double kLimit = 9223372036854775808.0;
    const auto fromReal = [&](double d) {
        if (std::isnan(d))
            return true;
        // Converting a double outside the range is undefined in C++, so it is refused beforehand.
        // The range is not symmetric: -2^63 is accepted, 2^63 is not.
        if (d >= kLimit || d < -kLimit)
            return false;
        out = static_cast<std::int64_t>(d);
        return true;
    };
    if (auto number = qrvn_cast<QRVNNumber>(raw)) {
        // Only reals need the range check. An integer of 128 bits that the binary reader could not
        // keep exactly arrives here as a real, so 2^64 is refused instead of being cut.
        if (number->kind() == QRVNNumber::Kind::Real)
            return fromReal(number->doubleValue());
        out = number->int64Value();
        return true;
    }
    if (auto text = qrvn_cast<QRVNString>(raw)) {
        std::int64_t i = 0;
        double d = 0;
        bool isInt = false;
        if (!parseNumericText(text->value(), i, d, isInt))
            return true;
        if (isInt) {
            out = i;
            return true;
        }
        return fromReal(d);
    }
    return true;
}

// For callers that do not care about the range: a value outside it comes back as 0, because the
// other overload clears its result before it fails.
std::int64_t int64FromRaw(const QRVNObjectRef& raw)
{
    std::int64_t value = 0;
    int64FromRaw(raw, value);
    return value;
}

double doubleFromRaw(const QRVNObjectRef& raw)
{
    if (auto number = qrvn_cast<QRVNNumber>(raw))
        return number->doubleValue();
    if (auto text = qrvn_cast<QRVNString>(raw)) {
        std::int64_t i = 0;
        double d = 0;
        bool isInt = false;
        if (parseNumericText(text->value(), i, d, isInt))
            return d;
    }
    return 0.0;
}

// Makes a dictionary under construction the target of the keyed encode calls and its slot the
// parent of the paths below it. The destructor puts both back even when an object's own encoding
// throws, so the enclosing object goes on with its own keys.
struct StackFrame {
    std::vector<QRVNObjectRef>& stack;
    std::int32_t& slot;
    std::int32_t savedSlot;
    StackFrame(std::vector<QRVNObjectRef>& s, std::int32_t& current, QRVNObjectRef frame, std::int32_t frameSlot)
        : stack(s), slot(current), savedSlot(current)
    {
        stack.push_back(std::move(frame));
        slot = frameSlot;
    }
    ~StackFrame()
    {
        stack.pop_back();
        slot = savedSlot;
    }
};

// Counts one level of decodeValue() for as long as that call runs, also when it is left by an
// exception.
struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

// Three kinds of exception are handed on as they are, through promoteException(), so that a caller
// can tell an unknown class, feature or version from ordinary damage. The rest become a general
// error that keeps only the reason.
void fillFileError(QRVNError* error, const QRVNException& exception)
{
    const std::string& name = exception.name();
    if (name == kQRVNModelUnknownClassException || name == kQRVNModelUnsupportedFeatureException ||
        name == kQRVNModelUnsupportedVersionNumberException)
        QRVNModelCoder::promoteException(exception, error);
    else
        QRVNModelCoder::generalError(error, exception.reason());
}
} // namespace

// The object (or plain dictionary) whose keys are being read, with its slot, for the length of one read.
class UrbaCoder::DecodeFrame {
public:
    // Pushes the raw stored dictionary, not the object being made, since the decode calls look
    // their keys up in it.
    DecodeFrame(UrbaCoder& coder, const QRVNObjectRef& frame, std::int32_t slot) : coder_(coder), savedSlot_(coder.currentSlot_)
    {
        coder_.stack_.push_back(frame);
        coder_.currentSlot_ = slot;
    }
    ~DecodeFrame()
    {
        coder_.stack_.pop_back();
        coder_.currentSlot_ = savedSlot_;
    }
    // A copy would pop the stack a second time.
    DecodeFrame(const DecodeFrame&) = delete;
    DecodeFrame& operator=(const DecodeFrame&) = delete;

private:
    UrbaCoder& coder_;
    std::int32_t savedSlot_;
};

UrbaCoder::UrbaCoder()
{
    // Class names met while reading are looked up in the registry, so the model classes must be
    // registered before the first decode.
    HZXModelClasses::ensureRegistered();
    resetStack();
}

// The vector is borrowed and must stay alive until finishEncoding() has filled it.
UrbaCoder::UrbaCoder(std::vector<std::uint8_t>* data) : UrbaCoder() { data_ = data; }

UrbaCoder::~UrbaCoder() = default;

void UrbaCoder::resetStack()
{
    stack_.clear();
    // The empty dictionary at the bottom gives the keyed calls somewhere to write when no root
    // object is encoded, and finishEncoding() would then write out that dictionary.
    stack_.push_back(QRVNDictionary::make());
    writeSlot_ = -1;
}

void UrbaCoder::raise(const std::string& reason) { throw QRVNException(kExceptionName, reason); }

// Null when the stack is empty or its top is not a dictionary, for example an encoded root that is
// an array. The keyed encode calls then do nothing, and the decode calls find no value.
QRVNDictionary* UrbaCoder::currentDictionary() const
{
    return stack_.empty() ? nullptr : qrvn_cast<QRVNDictionary>(stack_.back().get());
}

// ---------------------------------------------------------------------------------------------------------
// Writing

QRVNObjectRef UrbaCoder::archiveRootObject(const QRVNObjectRef& root)
{
    clearWritten();
    encodeRootObject(root);
    // Taken before finishEncoding(), which replaces the stack with a fresh one.
    QRVNObjectRef result = stack_.back();
    finishEncoding();
    return result;
}

void UrbaCoder::clearWritten()
{
    written_.clear();
    // written_ is keyed by address alone. Holding each object until the write ends prevents a
    // temporary from being freed and its address reused, which would turn an unrelated object into
    // an alias.
    writtenKeepAlive_.clear();
    writeSlots_.clear();
}

void UrbaCoder::encodeRootObject(const QRVNObjectRef& root)
{
    // Leaves the stack untouched, so a coder without a root produces an empty dictionary.
    if (!root)
        return;
    if (isAliasable(root)) {
        // Entered before the root is encoded, so that an object below it that refers back to the
        // root gets an alias instead of starting an endless recursion.
        written_.emplace(root.get(), kRootSlot);
        writtenKeepAlive_.push_back(root);
    }
    QRVNObjectRef encoded = encodeValue(root, -1, nullptr);
    stack_.clear();
    stack_.push_back(encoded ? encoded : QRVNDictionary::make());
}

// Serializes the top of the stack when a target vector was given, then clears the state for the
// next use. When the writer cannot express the tree, the vector is left empty and the result is
// false. The pointer is dropped after one use, so a later call does not overwrite the data.
bool UrbaCoder::finishEncoding()
{
    bool ok = true;
    if (data_) {
        std::optional<std::vector<std::uint8_t>> bytes;
        switch (outputFormat_) {
        case OutputFormat::XML: bytes = UrbaPlistWriter::xml(stack_.back()); break;
        case OutputFormat::JSON: bytes = UrbaPlistWriter::json(stack_.back()); break;
        case OutputFormat::Binary: bytes = UrbaPlistWriter::binary(stack_.back()); break;
        }
        ok = bytes.has_value();
        *data_ = bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
        data_ = nullptr;
    }
    clearWritten();
    resetStack();
    return ok;
}

QRVNObjectRef UrbaCoder::encodedObject(const QRVNObjectRef& object, const std::string& key)
{
    if (!object)
        return nullptr;
    // The slot of the object now being written is the parent, so the new path continues that
    // object's path.
    return encodeValue(object, writeSlot_, &key);
}

// Paths are kept as slots, each with a parent index and one key, and spelled out only when an
// alias needs one. For a slot with key "style" under "2" under "layers" the walk up collects three
// slots and the loop below joins them in reverse to "layers.2.style".
std::string UrbaCoder::writtenPath(std::int32_t slot) const
{
    if (slot == kRootSlot)
        return kRootObjectKey;
    // Joined from the root down; the chain is as long as the nesting written.
    std::vector<std::int32_t> chain;
    std::size_t length = 0;
    for (std::int32_t at = slot; at >= 0; at = writeSlots_[static_cast<std::size_t>(at)].parent) {
        chain.push_back(at);
        length += writeSlots_[static_cast<std::size_t>(at)].key.size() + 1;
    }
    std::string path;
    path.reserve(length);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            path += '.';
        path += writeSlots_[static_cast<std::size_t>(*it)].key;
    }
    return path;
}

// The class name goes in first, then writeKeys() runs with the new dictionary on top of the stack,
// so each keyed call it makes lands there. The frame is removed on return.
QRVNObjectRef UrbaCoder::encodeObjectDictionary(const std::string& className, std::int32_t slot, const std::function<void()>& writeKeys)
{
    auto dict = QRVNDictionary::make();
    dict->setObject(kClassNameKey, QRVNString::make(className));
    StackFrame frame(stack_, writeSlot_, dict, slot);
    writeKeys();
    return dict;
}

// Gives the stored form of one value, or null when nothing is to be stored. A null key marks a
// value without a place of its own, the root or a filler, which is neither turned into an alias
// nor given a slot.
QRVNObjectRef UrbaCoder::encodeValue(const QRVNObjectRef& object, std::int32_t parent, const std::string* key)
{
    if (!object)
        return nullptr;
    const bool json = outputFormat_ == OutputFormat::JSON;
    // The slot of this value's own keys: -1 for the root (whose keys stand alone) and for values without a place.
    std::int32_t slot = -1;
    // Makes the slot on first use and returns the same one afterwards, so the path recorded for
    // aliases is also the parent of the value's own keys. Values that are written inline never
    // take a slot.
    const auto place = [&] {
        if (key && slot < 0) {
            slot = static_cast<std::int32_t>(writeSlots_.size());
            writeSlots_.push_back({parent, *key});
        }
        return slot;
    };
    if (isAliasable(object)) {
        // The root is recorded as "$root" before it is written; only its later occurrences become aliases.
        const auto hit = written_.find(object.get());
        if (hit != written_.end()) {
            if (key)
                return aliasDictionary(writtenPath(hit->second));
        } else if (key) {
            // Recorded before the contents are encoded, which is what ends a cycle: an object at
            // "a" whose key "owner" leads back to it stores an alias to "a" there.
            written_.emplace(object.get(), place());
            writtenKeepAlive_.push_back(object);
        }
    }

    if (auto text = qrvn_cast<QRVNString>(object)) {
        if (!text->isGrowable())
            return object;
        // The inner text is made anew as a plain string; passing the growable one again would come
        // back to this branch.
        return encodeObjectDictionary(text->className(), place(), [&] { encodeObject(QRVNString::make(text->value()), "NS.string"); });
    }
    if (qrvn_cast<QRVNNumber>(object))
        return object;
    if (auto data = qrvn_cast<QRVNData>(object)) {
        // JSON has no type for bytes, so they become Base64 text beside the class name, which lets
        // the reader tell growable data from fixed data.
        if (json) {
            auto dict = QRVNDictionary::make();
            dict->setObject(kClassNameKey, QRVNString::make(data->className()));
            dict->setObject(kBase64DataKey, QRVNString::make(UrbaPlistWriter::base64(data->bytes())));
            return dict;
        }
        if (!data->isGrowable())
            return std::make_shared<QRVNData>(data->bytes());
        return encodeObjectDictionary(data->className(), place(), [&] { encodeBytes(data->bytes().data(), data->bytes().size(), "NS.data"); });
    }
    if (auto date = qrvn_cast<QRVNDate>(object)) {
        // Property lists have a date type of their own; in JSON the seconds since the reference
        // date stand in a dictionary with the class name.
        if (!json)
            return object;
        return encodeObjectDictionary(date->className(), place(), [&] { encodeDouble(date->secondsSinceReferenceDate(), "NS.time"); });
    }
    if (QRVNNull::isNull(object)) {
        // The reverse of dates: JSON can express null itself, while a property list needs a
        // dictionary that names the class.
        if (json)
            return object;
        return encodeObjectDictionary("NSNull", place(), [] {});
    }
    if (auto set = qrvn_cast<QRVNSet>(object)) {
        // Members are numbered in the order members() gives them, as "NS.object.0", "NS.object.1"
        // and so on. They go through encodeObject(), so a shared member becomes an alias.
        return encodeObjectDictionary(set->className(), place(), [&] {
            std::size_t i = 0;
            for (const auto& member : set->members())
                encodeObject(member, "NS.object." + std::to_string(i++));
        });
    }
    if (auto array = qrvn_cast<QRVNArray>(object)) {
        auto out = QRVNArray::make();
        const std::int32_t at = place();
        std::size_t i = 0;
        for (const auto& item : array->items()) {
            const std::string index = std::to_string(i++);
            QRVNObjectRef encoded = encodeValue(item, at, &index);
            // An element that encodes to nothing is replaced by a stored null. Leaving it out
            // would shift the later elements away from the indexes used in their alias paths.
            out->append(encoded ? encoded : encodeValue(QRVNNull::null(), -1, nullptr));
        }
        return out;
    }
    if (auto dict = qrvn_cast<QRVNDictionary>(object)) {
        auto out = QRVNDictionary::make();
        const std::int32_t at = place();
        // Unlike in arrays, an entry that encodes to nothing is left out, as no other key depends
        // on its position.
        for (const auto& [itemKey, item] : dict->entries())
            if (QRVNObjectRef encoded = encodeValue(item, at, &itemKey))
                out->setObject(itemKey, encoded);
        return out;
    }
    // An object may put another in its place, or return null and not be stored at all. The class
    // name comes from the original object and the keys from the replacement, while aliases go by
    // the original's address.
    QRVNObjectRef replacement = object->replacementObjectForCoder(*this);
    if (!replacement)
        return nullptr;
    return encodeObjectDictionary(object->classNameForCoder(), place(), [&] { replacement->encodeWithCoder(*this); });
}

// A null object writes no key, so that reading the key back also gives null.
void UrbaCoder::encodeObject(const QRVNObjectRef& object, const std::string& key)
{
    QRVNObjectRef encoded = encodedObject(object, key);
    if (encoded)
        if (auto* dict = currentDictionary())
            dict->setObject(key, encoded);
}

// Stores a reference only to an object that has already been written, which therefore becomes an
// alias. An object that is written later leaves no trace here, so the order of the encode calls
// decides. Plain strings and numbers are not recorded as written and are skipped too.
void UrbaCoder::encodeConditionalObject(const QRVNObjectRef& object, const std::string& key)
{
    if (object && written_.count(object.get()))
        encodeObject(object, key);
}

void UrbaCoder::encodeBool(bool value, const std::string& key)
{
    if (auto* dict = currentDictionary())
        dict->setObject(key, QRVNNumber::boolean(value));
}

void UrbaCoder::encodeInt32(std::int32_t value, const std::string& key) { encodeInt64(value, key); }

void UrbaCoder::encodeInt64(std::int64_t value, const std::string& key)
{
    if (auto* dict = currentDictionary())
        dict->setObject(key, QRVNNumber::integer(value));
}

void UrbaCoder::encodeFloat(float value, const std::string& key) { encodeDouble(static_cast<double>(value), key); }

void UrbaCoder::encodeDouble(double value, const std::string& key)
{
    if (auto* dict = currentDictionary())
        dict->setObject(key, QRVNNumber::real(value));
}

void UrbaCoder::encodeBytes(const std::uint8_t* bytes, std::size_t length, const std::string& key)
{
    auto* dict = currentDictionary();
    if (!dict)
        return;
    std::vector<std::uint8_t> copy(bytes, bytes + length);
    // The same form that encodeValue() gives data in JSON, so decodeBytes() can read either
    // through decodeObject().
    if (outputFormat_ == OutputFormat::JSON) {
        auto data = QRVNDictionary::make();
        data->setObject(kClassNameKey, QRVNString::make("NSData"));
        data->setObject(kBase64DataKey, QRVNString::make(UrbaPlistWriter::base64(copy)));
        dict->setObject(key, data);
        return;
    }
    dict->setObject(key, std::make_shared<QRVNData>(std::move(copy)));
}

// ---------------------------------------------------------------------------------------------------------
// Reading

QRVNObjectRef UrbaCoder::unarchiveRootObjectWithPlistOrJSON(const QRVNObjectRef& tree, const std::function<bool(const QRVNObjectRef&)>& accept)
{
    stack_.clear();
    known_.clear();
    unresolved_.clear();
    slots_.clear();
    slots_.reserve(1024);
    currentSlot_ = -1;
    pathsIndexed_ = false;
    keysOfTree_ = true;   // the caller holds the tree until this read returns
    depth_ = 0;
    keyPathBytes_ = 0;
    QRVNObjectRef root;
    try {
        root = decodeValue(tree, -1, nullptr);
        // Asked before aliases are resolved, so an unwanted root costs no further work. The
        // candidate may still hold placeholders and should be judged by its class alone.
        if (root && accept && !accept(root)) {
            releaseKnownContainers();
            root = nullptr;
        }
        if (root) {
            if (!unresolved_.empty()) {
                // The root has no key and hence no slot, so its reserved path is entered by hand.
                // This is possible only now, which is why an alias to the root waits in
                // unresolved_ until this point.
                known_[kRootObjectKey] = root;
                resolveAliases(root);
            }
            // Runs after the aliases are in place, so that the check sees the finished graph. It
            // may throw, and is then handled like any other failed read.
            if (auto model = std::dynamic_pointer_cast<HZXModelObject>(root))
                model->checkDecodedGraph();
        }
    } catch (...) {
        // A half-built graph may already hold cycles through aliases, which shared pointers alone
        // would not free. The containers must be emptied before finishDecoding() clears the table
        // that finds them.
        releaseKnownContainers();
        finishDecoding();
        throw;
    }
    finishDecoding();
    return root;
}

void UrbaCoder::finishDecoding()
{
    unresolved_.clear();
    known_.clear();
    // Slots can point at keys inside the caller's tree, which is promised to live only until the
    // read returns.
    slots_.clear();
    currentSlot_ = -1;
    pathsIndexed_ = false;
    keysOfTree_ = false;
    resetStack();
    depth_ = 0;
}

// Empties the arrays, dictionaries and sets recorded by path, which cuts the references that could
// keep a dropped graph alive. known_ holds entries only once an alias has been met.
void UrbaCoder::releaseKnownContainers()
{
    for (auto& [path, object] : known_) {
        if (auto array = qrvn_cast<QRVNArray>(object))
            array->mutableItems().clear();
        else if (auto dict = qrvn_cast<QRVNDictionary>(object))
            dict->removeAll();
        else if (auto set = qrvn_cast<QRVNSet>(object))
            set->removeAll();
    }
}

// Decodes a value that an object supplies itself, as if it stood under the key in the object now
// being read, so aliases inside it resolve against that path. The flag for borrowed keys is put
// back on both ways out.
QRVNObjectRef UrbaCoder::decodeObjectForKeyFromValue(const QRVNObjectRef& value, const std::string& key)
{
    if (!value)
        return nullptr;
    // The value may be the caller's own: its keys are copied.
    const bool keysOfTree = keysOfTree_;
    keysOfTree_ = false;
    try {
        QRVNObjectRef decoded = decodeValue(value, currentSlot_, &key);
        keysOfTree_ = keysOfTree;
        return decoded;
    } catch (...) {
        keysOfTree_ = keysOfTree;
        throw;
    }
}

// No value means the root, which differs from a path made of an empty key; childPath() relies on
// that difference.
std::optional<std::string> UrbaCoder::pathOf(std::int32_t slot) const
{
    if (slot < 0)
        return std::nullopt;
    // Joined from the root down; the chain is at most kMaxDecodeDepth long.
    std::vector<std::int32_t> chain;
    for (std::int32_t at = slot; at >= 0; at = slots_[static_cast<std::size_t>(at)].parent)
        chain.push_back(at);
    std::string path;
    path.reserve(slots_[static_cast<std::size_t>(slot)].length);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin())
            path += '.';
        path += slots_[static_cast<std::size_t>(*it)].key();
    }
    return path;
}

std::string UrbaCoder::pathForKey(const std::string& key) const { return childPath(pathOf(currentSlot_), key); }

// Spells out the paths of all slots so far, once, when the first alias is met; a tree without
// aliases never pays for this. Afterwards decodeValue() enters each finished value itself.
void UrbaCoder::indexPaths()
{
    if (pathsIndexed_)
        return;
    pathsIndexed_ = true;
    // A parent's slot comes before its children's, so each path is its parent's plus one key. Values with the same
    // path never contain one another, so the order met is also the order finished: the later one wins, as it
    // would have had every value been recorded when it was finished.
    std::vector<std::string> paths(slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const PathSlot& slot = slots_[i];
        paths[i] = slot.parent < 0 ? slot.key() : paths[static_cast<std::size_t>(slot.parent)] + "." + slot.key();
        // A slot without an object is still being decoded or came to nothing. An alias to an
        // enclosing object therefore finds no entry yet and has to wait.
        if (slot.object)
            known_[paths[i]] = slot.object;
    }
}

// Turns one stored value into an object. Dictionaries are told apart by their reserved keys as
// alias, data, class instance or plain dictionary; arrays are decoded item by item, and other
// values are used as they are. Null means that the value is dropped, while the placeholder means
// that it follows later.
QRVNObjectRef UrbaCoder::decodeValue(const QRVNObjectRef& value, std::int32_t parent, const std::string* key, bool keyOfTree)
{
    if (!value)
        return nullptr;
    // Each level of the tree uses the call stack, so the depth is limited before going further
    // down.
    if (depth_ >= kMaxDecodeDepth)
        raise("The archive is nested more than " + std::to_string(kMaxDecodeDepth) + " levels deep.");
    // Every value with a key path gets a slot; the path itself is spelled out only when an alias needs it.
    std::int32_t slot = -1;
    if (key) {
        // Lengths are added up without building the path: below a parent "a.b" of length 3 the key
        // "c" gives 3 + 1 + 1 = 5.
        const std::size_t length = parent < 0 ? key->size() : slots_[static_cast<std::size_t>(parent)].length + 1 + key->size();
        if (length > kMaxKeyPathLength)
            raise("The archive holds a key path longer than " + std::to_string(kMaxKeyPathLength) + " characters.");
        // The sum over all values is limited as well, because indexPaths() may have to hold every
        // path in full at the same time.
        if ((keyPathBytes_ += length) > kMaxKeyPathBytes)
            raise("The archive is too large: its key paths hold more than " + std::to_string(kMaxKeyPathBytes) + " characters.");
        slot = static_cast<std::int32_t>(slots_.size());
        // A key that lies in the tree is only pointed at. Array indexes and keys passed in by
        // decoding objects may be temporaries and are copied.
        if (keyOfTree && keysOfTree_)
            slots_.push_back({parent, key, std::string(), length, nullptr});
        else
            slots_.push_back({parent, nullptr, *key, length, nullptr});
    }
    DepthGuard depth(depth_);

    // Stores a finished object under its slot so that aliases can find it. The slot is reached by
    // index, since decoding the children may have grown the vector and moved its elements.
    const auto record = [&](const QRVNObjectRef& object) {
        if (object && slot >= 0) {
            slots_[static_cast<std::size_t>(slot)].object = object;
            if (pathsIndexed_)
                known_[*pathOf(slot)] = object;
        }
        return object;
    };

    static const std::string aliasKey = kObjectAliasKey;
    static const std::string dataKey = kBase64DataKey;
    static const std::string classKey = kClassNameKey;
    if (auto* dict = qrvn_cast<QRVNDictionary>(value.get())) {
        // The reserved keys, found in one pass (they all start with '$').
        const QRVNObjectRef* aliasEntry = nullptr;
        const QRVNObjectRef* dataEntry = nullptr;
        const QRVNObjectRef* classEntry = nullptr;
        for (const auto& [k, item] : dict->entries()) {
            if (k.empty() || k[0] != '$')
                continue;
            if (k == aliasKey)
                aliasEntry = &item;
            else if (k == dataKey)
                dataEntry = &item;
            else if (k == classKey)
                classEntry = &item;
        }
        // The reserved keys are tried in a fixed order, so a dictionary that holds more than one
        // is read as an alias first, then as data, then as a class instance.
        if (aliasEntry) {
            auto target = qrvn_cast<QRVNString>(*aliasEntry);
            if (!target)
                raise("An alias in the archive does not hold a key path.");
            indexPaths();
            const auto hit = known_.find(target->value());
            // The same object is returned, not a copy, which restores the sharing of the original
            // graph. Nothing is recorded for the alias's own place.
            if (hit != known_.end())
                return hit->second;
            if (!key)
                return nullptr;
            // The container stays empty here and is filled in by the caller when it is a plain
            // dictionary or array. For a class instance only the parent's path is known, and
            // resolveAliases() finds it by that.
            unresolved_.push_back({nullptr, pathOf(parent), *key, target->value()});
            return UrbaCoderAliasPlaceholder::placeholder();
        }
        if (dataEntry) {
            auto text = qrvn_cast<QRVNString>(*dataEntry);
            if (!text)
                raise("A data value in the archive does not hold Base64 text.");
            std::string className = "NSData";
            // Without a readable class name the bytes count as fixed data; another class than the
            // two data classes makes the value come to nothing.
            if (auto named = classEntry ? qrvn_cast<QRVNString>(*classEntry) : nullptr)
                className = named->value();
            if (className != "NSData" && className != "NSMutableData")
                return nullptr;
            std::vector<std::uint8_t> bytes;
            if (!UrbaPlistReader::decodeBase64(text->value(), bytes))
                raise("A data value in the archive holds malformed Base64 text.");
            return record(std::make_shared<QRVNData>(std::move(bytes), className == "NSMutableData"));
        }
        if (classEntry) {
            auto* named = qrvn_cast<QRVNString>(classEntry->get());
            if (!named)
                raise("A \"$class\" entry in the archive does not hold a class name.");
            const auto info = QRVNClassRegistry::find(named->value());
            // An object of an unregistered class is dropped without an error, and its contents are
            // not decoded. In an array its place is kept by a null.
            if (!info || !info->decode)
                return nullptr;
            QRVNObjectRef object;
            {
                // While this frame stands, the class's own decode calls read from the stored
                // dictionary and build their paths on its slot.
                DecodeFrame frame(*this, value, slot);
                object = info->decode(*this);
                // Called inside the frame, so keys can still be read. The object may return
                // another in its stead, and it is that one which is recorded and which aliases
                // receive.
                if (object)
                    object = object->awakeAfterUsingCoder(*this);
            }
            return record(object);
        }
        auto out = QRVNDictionary::make();
        out->reserve(dict->count());
        {
            DecodeFrame frame(*this, value, slot);
            for (const auto& [k, item] : dict->entries()) {
                QRVNObjectRef decoded = decodeValue(item, slot, &k, true);
                // An entry that comes to nothing is left out of the result, so its key is absent
                // instead of holding a null.
                if (!decoded)
                    continue;
                // The alias just met is the last entry of unresolved_, because decodeValue()
                // returned right after adding it. This must be done before another item is
                // decoded.
                if (decoded == UrbaCoderAliasPlaceholder::placeholder())
                    unresolved_.back().container = out;
                out->setObject(k, std::move(decoded));
            }
        }
        return record(out);
    }
    if (auto* array = qrvn_cast<QRVNArray>(value.get())) {
        auto out = QRVNArray::make();
        out->mutableItems().reserve(array->items().size());
        std::size_t i = 0;
        for (const auto& item : array->items()) {
            // The index serves as the key in paths, matching what encodeValue() wrote, so that
            // "items.3" names the fourth element.
            const std::string index = std::to_string(i++);
            QRVNObjectRef decoded = decodeValue(item, slot, &index);
            if (decoded == UrbaCoderAliasPlaceholder::placeholder())
                unresolved_.back().container = out;
            // An element that decodes to nothing keeps its place, so later indexes (and aliases to them) hold.
            out->append(decoded ? std::move(decoded) : QRVNNull::null());
        }
        return record(out);
    }
    // Strings, numbers and dates are not copied; the decoded graph shares them with the stored
    // tree.
    return record(value);
}

// Replaces each placeholder once every value is known. A plain container was remembered directly;
// a class instance is looked up by path, where no path means the root, and is asked to put the
// target under the key.
void UrbaCoder::resolveAliases(const QRVNObjectRef& root)
{
    for (const auto& alias : unresolved_) {
        QRVNObjectRef target;
        // A path that names nothing leaves the target null, and the null is still passed on to the
        // holder.
        if (const auto hit = known_.find(alias.targetPath); hit != known_.end())
            target = hit->second;
        if (alias.container) {
            alias.container->replaceCodedObject(alias.key, target);
            continue;
        }
        QRVNObjectRef parent = root;
        if (alias.parentPath) {
            const auto hit = known_.find(*alias.parentPath);
            parent = hit == known_.end() ? nullptr : hit->second;
        }
        const bool placed = parent && parent->replaceCodedObject(alias.key, target);
        // Raised only when a target exists but has no place to go, either because the holder was
        // dropped or because it did not take the object. An alias without a target is passed over.
        if (!placed && target)
            raise("The alias at " + childPath(alias.parentPath, alias.key) + " names an object that cannot stand there.");
    }
}

QRVNObjectRef UrbaCoder::rawValue(const std::string& key) const
{
    const auto* dict = currentDictionary();
    return dict ? dict->objectForKey(key) : nullptr;
}

// Nothing is cached: a second call for the same key decodes the value again and takes a new slot,
// so a class instance would be made twice. The result may also be the placeholder of an alias,
// which isPendingAlias() recognises.
QRVNObjectRef UrbaCoder::decodeObject(const std::string& key)
{
    QRVNObjectRef raw = rawValue(key);
    if (!raw)
        return nullptr;
    return decodeValue(raw, currentSlot_, &key);
}

bool UrbaCoder::decodeBool(const std::string& key)
{
    QRVNObjectRef raw = rawValue(key);
    if (auto number = qrvn_cast<QRVNNumber>(raw))
        return number->boolValue();
    if (auto text = qrvn_cast<QRVNString>(raw)) {
        const std::string& s = text->value();
        const std::size_t at = s.find_first_not_of(" \t\n");
        // Text beginning with Y or T in either case is true, as in "YES" or "true". Other text is
        // read as a whole number, so "1" is true, while "NO" and "0.5" both come to 0 and are
        // false.
        if (at != std::string::npos && (s[at] == 'Y' || s[at] == 'y' || s[at] == 'T' || s[at] == 't'))
            return true;
        return int64FromRaw(raw) != 0;
    }
    return false;
}

// A stored integer outside the field's range fails the read: cut to the field's width it would become another
// value (2^64 read as -1 would pass a version check).
std::int32_t UrbaCoder::decodeInt32(const std::string& key)
{
    std::int64_t value = 0;
    // Fractions are cut before the comparison, so 2.9 reads as 2, while 3000000000 fits 64 bits
    // but not 32 and raises.
    if (!int64FromRaw(rawValue(key), value) || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        raise("The value of \"" + pathForKey(key) + "\" in the archive is outside the range of a 32-bit integer.");
    return static_cast<std::int32_t>(value);
}

std::int64_t UrbaCoder::decodeInt64(const std::string& key)
{
    std::int64_t value = 0;
    if (!int64FromRaw(rawValue(key), value))
        raise("The value of \"" + pathForKey(key) + "\" in the archive is outside the range of a 64-bit integer.");
    return value;
}

float UrbaCoder::decodeFloat(const std::string& key)
{
    const double d = doubleFromRaw(rawValue(key));
    if (std::isnan(d))
        return std::numeric_limits<float>::quiet_NaN();
    // Converting a double beyond the float range is undefined in C++, so such values are turned
    // into infinity of the same sign here; 1e300 becomes positive infinity.
    const double limit = static_cast<double>(std::numeric_limits<float>::max());
    if (d > limit)
        return std::numeric_limits<float>::infinity();
    if (d < -limit)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

double UrbaCoder::decodeDouble(const std::string& key) { return doubleFromRaw(rawValue(key)); }

// Goes through decodeObject() so that Base64 dictionaries and aliases are understood too. A
// missing key and empty data both give an empty vector; containsValue() tells them apart.
std::vector<std::uint8_t> UrbaCoder::decodeBytes(const std::string& key)
{
    auto data = qrvn_cast<QRVNData>(decodeObject(key));
    return data ? data->bytes() : std::vector<std::uint8_t>{};
}

// Looks only at the stored keys. A value that is present may still decode to nothing, for instance
// when its class is unknown.
bool UrbaCoder::containsValue(const std::string& key)
{
    const auto* dict = currentDictionary();
    return dict && dict->contains(key);
}

// Compares identity with the single shared placeholder. An object that finds one while decoding
// receives the real value later, through replaceCodedObject().
bool UrbaCoder::isPendingAlias(const QRVNObjectRef& object) const
{
    return object && object == std::static_pointer_cast<QRVNObject>(UrbaCoderAliasPlaceholder::placeholder());
}

// ---------------------------------------------------------------------------------------------------------
// Class operations

std::unique_ptr<UrbaCoder> UrbaCoder::initForReadingWithData(const std::vector<std::uint8_t>* data)
{
    auto coder = std::make_unique<UrbaCoder>();
    // Without data the coder holds just its empty dictionary, so each key reads as missing.
    if (!data)
        return coder;
    // A property list is tried first and JSON only if that fails. The format found is kept, so
    // that the coder would write in the form it was read from.
    UrbaPlistReader::Result parsed = UrbaPlistReader::parsePropertyList(data->data(), data->size());
    if (parsed.tree) {
        coder->outputFormat_ = parsed.format == UrbaPlistReader::Format::Binary ? OutputFormat::Binary : OutputFormat::XML;
    } else {
        parsed = UrbaPlistReader::parseJSON(data->data(), data->size());
        if (!parsed.tree)
            raise("initForReadingWithData: method was unable to parse the supplied data.");
        coder->outputFormat_ = OutputFormat::JSON;
    }
    // The caller reads single keys from this coder, which needs a dictionary at the top.
    if (!qrvn_cast<QRVNDictionary>(parsed.tree))
        raise("initForReadingWithData: method requires that the root object in the plist data is an NSDictionary. Decoding an " +
              parsed.tree->className() + " is not supported with this method. Try using unarchiveObjectWithData: instead.");
    // Pushed above the constructor's empty dictionary, where the decode calls look. The stack also
    // keeps the tree alive after this function returns.
    coder->stack_.push_back(parsed.tree);
    return coder;
}

// The coder fills the local vector when archiveRootObject() finishes. An empty result means that
// the graph could not be written in this format.
std::vector<std::uint8_t> UrbaCoder::archivedDataWithRootObject(const QRVNObjectRef& root, OutputFormat format)
{
    std::vector<std::uint8_t> data;
    UrbaCoder coder(&data);
    coder.setOutputFormat(format);
    coder.archiveRootObject(root);
    return data;
}

bool UrbaCoder::archiveRootObjectToFile(const QRVNObjectRef& root, const std::filesystem::path& path, QRVNError* error)
{
    // An object that cannot write itself (a stored property its class does not expose, memory running out) fails
    // the write; the file already there is left as it was.
    std::vector<std::uint8_t> data;
    try {
        data = archivedDataWithRootObject(root);
    } catch (const QRVNException& exception) {
        QRVNModelCoder::generalError(error, "The archive of " + path.string() + " could not be written: " + exception.reason());
        return false;
    } catch (const std::exception& exception) {
        QRVNModelCoder::generalError(error, "The archive of " + path.string() + " could not be written: " + exception.what());
        return false;
    }
    // The writer reports failure by leaving the data empty, and that is caught before the file is
    // touched.
    if (data.empty()) {
        QRVNModelCoder::generalError(error, "The archive of " + path.string() + " could not be written as a property list.");
        return false;
    }
    std::string reason;
    if (!HZXAtomicFile::write(path, data, &reason)) {
        QRVNModelCoder::generalError(error, reason);
        return false;
    }
    return true;
}

QRVNObjectRef UrbaCoder::archivedPlistWithRootObject(const QRVNObjectRef& root)
{
    // No target vector is given, so finishEncoding() serializes nothing and the tree itself is the
    // result. Fixed strings and numbers in it are the graph's own objects.
    UrbaCoder coder;
    return coder.archiveRootObject(root);
}

QRVNObjectRef UrbaCoder::archivedJSONWithRootObject(const QRVNObjectRef& root)
{
    UrbaCoder coder;
    coder.setOutputFormat(OutputFormat::JSON);
    return coder.archiveRootObject(root);
}

// Data that cannot be parsed gives null, but an archive that parses and then proves faulty while
// decoding raises an exception. Use unarchiveObjectOfClassWithData() to have both reported as an
// error.
QRVNObjectRef UrbaCoder::unarchiveObjectWithData(const std::uint8_t* bytes, std::size_t length)
{
    if (!bytes || length == 0)
        return nullptr;
    const UrbaPlistReader::Result parsed = UrbaPlistReader::parse(bytes, length);
    if (!parsed.tree)
        return nullptr;
    return unarchiveObjectWithPlistOrJSON(parsed.tree);
}

QRVNObjectRef UrbaCoder::unarchiveObjectWithPlistOrJSON(const QRVNObjectRef& tree)
{
    UrbaCoder coder;
    return coder.unarchiveRootObjectWithPlistOrJSON(tree);
}

QRVNObjectRef UrbaCoder::unarchiveObjectOfClassWithData(const std::vector<std::uint8_t>& data, const std::string& className, QRVNError* error)
{
    try {
        const UrbaPlistReader::Result parsed = UrbaPlistReader::parse(data.data(), data.size());
        if (!parsed.tree) {
            QRVNModelCoder::generalError(error, parsed.error.empty() ? "The data is neither a property list nor JSON text." : parsed.error);
            return nullptr;
        }
        // Set only by the acceptance test, so that a null root can be told apart afterwards: wrong
        // class when it holds a name, no object at all when it is empty.
        std::string refusedClass;
        UrbaCoder coder;
        QRVNObjectRef root = coder.unarchiveRootObjectWithPlistOrJSON(parsed.tree, [&](const QRVNObjectRef& candidate) {
            // An empty class name accepts any root; unarchiveObjectWithFile() relies on this.
            if (className.empty() || QRVNClassRegistry::isKindOf(candidate->className(), className))
                return true;
            refusedClass = candidate->className();
            return false;
        });
        if (!root) {
            QRVNModelCoder::generalError(error, refusedClass.empty() ? "The archive holds no object."
                                                                    : "The archive holds an object of class " + refusedClass + ", not a " + className + ".");
            return nullptr;
        }
        return root;
    } catch (const QRVNException& exception) {
        fillFileError(error, exception);
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler must stand before the general
        // one to give this message.
        QRVNModelCoder::generalError(error, "The archive is too large to be read.");
    } catch (const std::exception& exception) {
        QRVNModelCoder::generalError(error, std::string("The archive could not be read: ") + exception.what());
    } catch (...) {
        QRVNModelCoder::generalError(error, "General Error");
    }
    return nullptr;
}

QRVNObjectRef UrbaCoder::unarchiveObjectOfClassWithFile(const std::filesystem::path& path, const std::string& className, QRVNError* error)
{
    std::vector<std::uint8_t> data;
    std::string reason;
    // The size limit is passed to the read itself, so that an oversized file is refused there and
    // not after parsing has begun.
    if (!HZXAtomicFile::read(path, data, UrbaPlistReader::kMaxTextBytes, &reason)) {
        QRVNModelCoder::generalError(error, reason);
        return nullptr;
    }
    return unarchiveObjectOfClassWithData(data, className, error);
}

QRVNObjectRef UrbaCoder::unarchiveObjectWithFile(const std::filesystem::path& path, QRVNError* error)
{
    return unarchiveObjectOfClassWithFile(path, std::string(), error);
}

// Takes a graph apart so that objects referring to each other can be freed; its containers are
// empty afterwards, so call it only when the graph is no longer needed. It works from a list
// instead of recursing, which keeps a deeply nested graph from using up the call stack.
void UrbaCoder::breakReferenceCycles(const QRVNObjectRef& root)
{
    if (!root)
        return;
    std::vector<QRVNObjectRef> pending{root};
    std::unordered_set<const QRVNObject*> seen;
    while (!pending.empty()) {
        QRVNObjectRef object = std::move(pending.back());
        pending.pop_back();
        // An object reached a second time is skipped, which ends the walk on cycles.
        if (!object || !seen.insert(object.get()).second)
            continue;
        if (auto array = qrvn_cast<QRVNArray>(object)) {
            // The members are queued before the container is emptied, so they live until their own
            // turn. For a dictionary that holds an array leading back to it, both are emptied, and
            // the second visit to the dictionary is skipped.
            for (auto& item : array->mutableItems())
                pending.push_back(item);
            array->mutableItems().clear();
        } else if (auto dict = qrvn_cast<QRVNDictionary>(object)) {
            for (const auto& [key, item] : dict->entries())
                pending.push_back(item);
            dict->removeAll();
        } else if (auto set = qrvn_cast<QRVNSet>(object)) {
            for (const auto& item : set->members())
                pending.push_back(item);
            set->removeAll();
        } else if (auto model = qrvn_cast<QRVNModelObject>(object)) {
            // Model records keep values of their own (read values of unknown features, a placeholder's record).
            if (const auto& kept = model->modelInfo()->unsupportedFeatureProperties())
                for (const auto& [name, item] : *kept)
                    pending.push_back(item);
            // The stored record of a placeholder is queued as a container of its own. A null among
            // the queued values does no harm, as the loop passes over it.
            if (auto placeholder = qrvn_cast<QRVNModelPlaceholder>(object))
                if (placeholder->originalStoredObject())
                    pending.push_back(placeholder->originalStoredObject()->featureProperties());
        }
    }
}
