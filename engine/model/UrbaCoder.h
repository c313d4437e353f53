#pragma once
// The engine's human-readable keyed archiver. It turns a graph of archivable objects into a tree of plain
// values and writes it as an XML property list (the default), compact JSON or a binary property list; it
// reads such a tree back into objects.
//
// Archive format: the archive is one tree value, the encoded root object.
//   - strings, numbers and booleans are written as themselves; data and dates too in property lists;
//   - an object becomes a dictionary holding "$class" (its coding class name) followed by the keys its
//     encoding operation writes, in that order; a growable string is {"$class" "NSMutableString",
//     "NS.string"}, growable data {"$class" "NSMutableData", "NS.data"}, the null object {"$class" "NSNull"};
//   - a set is {"$class" "NSSet" or "NSMutableSet", "NS.object.0": first member, "NS.object.1": ...};
//   - arrays and dictionaries are written as such, element by element;
//   - JSON only: data is {"$class": its class, "$data": Base64}, a date {"$class" "NSDate", "NS.time":
//     seconds since 2001-01-01 UTC}, the null object JSON null.
//   - Every value has a key path: the keys from the root joined by "." (the root's own keys stand alone,
//     array elements by index); the root is "$root". An object, array, dictionary, set, growable string or
//     data met again (the very same object) is written as {"$alias": <key path of its first occurrence>}.
// Reading builds objects only of the classes in QRVNClassRegistry; any other "$class" gives nothing. An alias
// to an object still being read resolves once the whole archive is read; an alias naming nothing leaves
// nothing. Hostile input is bounded: at most kMaxDecodeDepth levels of nesting, key paths of at most
// kMaxKeyPathLength characters and kMaxKeyPathBytes characters of key paths in all (every value read is
// recorded under its path), else UrbaCoderException.
// Thread: a coder belongs to one thread; the class operations make their own coder, so any thread may call them.

#include "foundation/model/QRVNCoder.h"
#include "foundation/model/QRVNError.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QRVNDictionary;

// The archive's reserved keys and the name of the exception the reading initialiser raises.
inline constexpr const char* UrbaCoderClassNameKey = "$class";
inline constexpr const char* UrbaCoderRootObjectKey = "$root";
inline constexpr const char* UrbaCoderObjectAliasKey = "$alias";
inline constexpr const char* UrbaCoderBase64DataKey = "$data";
inline constexpr const char* UrbaCoderException = "UrbaCoderException";

class UrbaCoder : public QRVNCoder {
public:
    enum class OutputFormat : unsigned { XML = 0, JSON = 1, Binary = 2 };

    static constexpr const char* kClassNameKey = UrbaCoderClassNameKey;
    static constexpr const char* kRootObjectKey = UrbaCoderRootObjectKey;
    static constexpr const char* kObjectAliasKey = UrbaCoderObjectAliasKey;
    static constexpr const char* kBase64DataKey = UrbaCoderBase64DataKey;
    static constexpr const char* kExceptionName = UrbaCoderException;
    static constexpr int kMaxDecodeDepth = 256;
    static constexpr std::size_t kMaxKeyPathLength = 4096;
    static constexpr std::size_t kMaxKeyPathBytes = 16u << 20;

    UrbaCoder();
    // A coder that serialises the archive into the buffer when encoding finishes.
    explicit UrbaCoder(std::vector<std::uint8_t>* data);
    ~UrbaCoder() override;

    // A coder whose decoding operations read the keys of the archive's root dictionary. Raises
    // UrbaCoderException for bytes that are neither a property list nor JSON, or whose root is no dictionary.
    static std::unique_ptr<UrbaCoder> initForReadingWithData(const std::vector<std::uint8_t>* data);

    OutputFormat outputFormat() const { return outputFormat_; }
    void setOutputFormat(OutputFormat format) { outputFormat_ = format; }

    // --- class operations -------------------------------------------------------------------------------
    // The serialised archive; empty when the tree cannot be serialised in the format.
    static std::vector<std::uint8_t> archivedDataWithRootObject(const QRVNObjectRef& root, OutputFormat format = OutputFormat::XML);
    // Writes the XML archive atomically (temporary file, then rename); the old file stays on failure.
    static bool archiveRootObjectToFile(const QRVNObjectRef& root, const std::filesystem::path& path, QRVNError* error = nullptr);
    static QRVNObjectRef archivedPlistWithRootObject(const QRVNObjectRef& root);
    static QRVNObjectRef archivedJSONWithRootObject(const QRVNObjectRef& root);
    // Nothing for bytes that are neither a property list nor JSON. Exceptions raised while objects are
    // decoded (model records refusing a class or version, malformed archives) pass through to the caller.
    static QRVNObjectRef unarchiveObjectWithData(const std::uint8_t* bytes, std::size_t length);
    static QRVNObjectRef unarchiveObjectWithData(const std::vector<std::uint8_t>& data) { return unarchiveObjectWithData(data.data(), data.size()); }
    static QRVNObjectRef unarchiveObjectWithPlistOrJSON(const QRVNObjectRef& tree);
    // File reading never raises: failures give nothing and fill the error out (model error domain; codes 1-3
    // for refused records, 0 with a readable description for everything else).
    static QRVNObjectRef unarchiveObjectWithFile(const std::filesystem::path& path, QRVNError* error = nullptr);
    // As unarchiveObjectWithFile, refusing a root that is not of the named class (or derived from it).
    static QRVNObjectRef unarchiveObjectOfClassWithFile(const std::filesystem::path& path, const std::string& className, QRVNError* error);
    static QRVNObjectRef unarchiveObjectOfClassWithData(const std::vector<std::uint8_t>& data, const std::string& className, QRVNError* error);
    static const char* classNameKey() { return kClassNameKey; }
    // Empties every array, dictionary and set reachable from the root, so that a decoded graph holding
    // cycles (aliases back to an ancestor) can be released.
    static void breakReferenceCycles(const QRVNObjectRef& root);

    // --- writing ----------------------------------------------------------------------------------------
    QRVNObjectRef archiveRootObject(const QRVNObjectRef& root);
    void encodeRootObject(const QRVNObjectRef& root);
    // Serialises into the buffer (if any) and resets the coder; false when the tree could not be serialised.
    bool finishEncoding();
    QRVNObjectRef encodedObject(const QRVNObjectRef& object, const std::string& key);

    void encodeObject(const QRVNObjectRef& object, const std::string& key) override;
    void encodeConditionalObject(const QRVNObjectRef& object, const std::string& key) override;
    void encodeBool(bool value, const std::string& key) override;
    void encodeInt32(std::int32_t value, const std::string& key) override;
    void encodeInt64(std::int64_t value, const std::string& key) override;
    void encodeFloat(float value, const std::string& key) override;
    void encodeDouble(double value, const std::string& key) override;
    void encodeBytes(const std::uint8_t* bytes, std::size_t length, const std::string& key) override;

    // --- reading ----------------------------------------------------------------------------------------
    // accept (optional) sees the decoded root before aliases are final; a refused root gives nothing.
    QRVNObjectRef unarchiveRootObjectWithPlistOrJSON(const QRVNObjectRef& tree, const std::function<bool(const QRVNObjectRef&)>& accept = {});
    QRVNObjectRef decodeObjectForKeyFromValue(const QRVNObjectRef& value, const std::string& key);
    void finishDecoding();

    QRVNObjectRef decodeObject(const std::string& key) override;
    bool decodeBool(const std::string& key) override;
    std::int32_t decodeInt32(const std::string& key) override;
    std::int64_t decodeInt64(const std::string& key) override;
    float decodeFloat(const std::string& key) override;
    double decodeDouble(const std::string& key) override;
    std::vector<std::uint8_t> decodeBytes(const std::string& key) override;
    bool containsValue(const std::string& key) override;
    bool isPendingAlias(const QRVNObjectRef& object) const override;

    [[noreturn]] static void raise(const std::string& reason);

private:
    // Reading: a value with a key path, by its parent's slot (-1: a key of the root) and its own key. The decoded
    // value is kept once finished, so aliases can find it.
    struct PathSlot {
        std::int32_t parent;
        const std::string* borrowed;   // a key of the archive's own tree, alive for the whole read; else own
        std::string own;
        std::size_t length;
        QRVNObjectRef object;
        const std::string& key() const { return borrowed ? *borrowed : own; }
    };
    class DecodeFrame;

    struct UnresolvedAlias {
        QRVNObjectRef container;                   // the array or dictionary holding the stand-in, if known
        std::optional<std::string> parentPath;     // else: the object at this path (none: the root)...
        std::string key;                           // ...and its coder key or index
        std::string targetPath;
    };

    // Writing: an object written under a key path, by its parent's slot (-1: a key of the root) and its own key.
    // Paths are spelled out only for aliases, so writing costs the same whatever the length of the paths.
    struct WriteSlot {
        std::int32_t parent;
        std::string key;
    };
    static constexpr std::int32_t kRootSlot = -2;   // the root object itself, "$root"

    OutputFormat outputFormat_ = OutputFormat::XML;
    std::vector<QRVNObjectRef> stack_;
    std::vector<std::uint8_t>* data_ = nullptr;
    int depth_ = 0;
    std::size_t keyPathBytes_ = 0;   // reading: characters of every key path recorded so far

    // Writing: the slot of the object whose keys are being written (-1: the root's), every aliasable object written
    // so far, by identity, with the slot of its first occurrence, and the slots.
    std::int32_t writeSlot_ = -1;
    std::unordered_map<const QRVNObject*, std::int32_t> written_;
    std::vector<QRVNObjectRef> writtenKeepAlive_;
    std::vector<WriteSlot> writeSlots_;
    // Reading: every value met so far, in the order met, and the slot of the object (or dictionary) being read.
    // The values by key path are gathered only once an alias is met (most archives hold none).
    std::vector<PathSlot> slots_;
    std::int32_t currentSlot_ = -1;
    bool pathsIndexed_ = false;
    bool keysOfTree_ = false;   // the keys of plain dictionaries read now belong to the tree being read
    std::unordered_map<std::string, QRVNObjectRef> known_;
    std::vector<UnresolvedAlias> unresolved_;

    QRVNDictionary* currentDictionary() const;
    QRVNObjectRef rawValue(const std::string& key) const;
    // `key` (under the parent's slot) is the value's place; none for the root and for stand-ins without one.
    QRVNObjectRef encodeValue(const QRVNObjectRef& object, std::int32_t parent, const std::string* key);
    QRVNObjectRef encodeObjectDictionary(const std::string& className, std::int32_t slot, const std::function<void()>& writeKeys);
    std::string writtenPath(std::int32_t slot) const;
    void clearWritten();
    QRVNObjectRef decodeValue(const QRVNObjectRef& value, std::int32_t parent, const std::string* key, bool keyOfTree = false);
    std::optional<std::string> pathOf(std::int32_t slot) const;
    std::string pathForKey(const std::string& key) const;
    void indexPaths();
    void resolveAliases(const QRVNObjectRef& root);
    void releaseKnownContainers();
    void resetStack();
};
