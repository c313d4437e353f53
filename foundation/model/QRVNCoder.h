#pragma once
// The keyed-coder interface that archivable objects write themselves to and read themselves from.
// Keys are strings; reading a key that is absent never fails: objects read as nothing, numbers as 0 and
// booleans as false. A value of the wrong kind under an object key raises QRVNException from the typed
// readers below, so a malformed file never half-fills an object silently.
// Thread: a coder is used by one thread at a time.

#include "foundation/model/QRVNObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QRVNCoder {
public:
    virtual ~QRVNCoder();

    virtual bool allowsKeyedCoding() const { return true; }

    virtual void encodeObject(const QRVNObjectRef& object, const std::string& key) = 0;
    virtual void encodeConditionalObject(const QRVNObjectRef& object, const std::string& key) = 0;
    virtual void encodeBool(bool value, const std::string& key) = 0;
    virtual void encodeInt32(std::int32_t value, const std::string& key) = 0;
    virtual void encodeInt64(std::int64_t value, const std::string& key) = 0;
    virtual void encodeFloat(float value, const std::string& key) = 0;
    virtual void encodeDouble(double value, const std::string& key) = 0;
    virtual void encodeBytes(const std::uint8_t* bytes, std::size_t length, const std::string& key) = 0;

    virtual QRVNObjectRef decodeObject(const std::string& key) = 0;
    virtual bool decodeBool(const std::string& key) = 0;
    virtual std::int32_t decodeInt32(const std::string& key) = 0;
    virtual std::int64_t decodeInt64(const std::string& key) = 0;
    virtual float decodeFloat(const std::string& key) = 0;
    virtual double decodeDouble(const std::string& key) = 0;
    virtual std::vector<std::uint8_t> decodeBytes(const std::string& key) = 0;
    virtual bool containsValue(const std::string& key) = 0;

    // True for the stand-in a reader hands out for an object that an alias names before it is complete;
    // the reader puts the real object in place after the whole archive is read.
    virtual bool isPendingAlias(const QRVNObjectRef& object) const;

    // Typed helpers built on the operations above.
    void encodeString(const std::optional<std::string>& value, const std::string& key);
    // Nothing for an absent key, the null object or a pending alias; raises for any value but a string.
    std::optional<std::string> decodeString(const std::string& key);
    // Nothing for an absent key, the null object or a pending alias; raises for an object of another class.
    template <class T> std::shared_ptr<T> decodeObjectOfClass(const std::string& key, const char* expected)
    {
        QRVNObjectRef object = decodeObject(key);
        if (!object || isPendingAlias(object) || isNullObject(object))
            return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(object);
        if (!typed)
            raiseWrongKind(key, expected, object);
        return typed;
    }

    [[noreturn]] static void raiseWrongKind(const std::string& key, const char* expected, const QRVNObjectRef& found);

private:
    static bool isNullObject(const QRVNObjectRef& object);
};
