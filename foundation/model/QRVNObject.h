#pragma once
// Base of every object that the keyed coders write and read: model objects, their stored records and the
// plain values of an archive (strings, numbers, data, dates, null, arrays, dictionaries, sets).
// Objects live in std::shared_ptr and compare by identity unless a value class says otherwise.
// Thread: an object is used by one thread at a time; nothing here locks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class QRVNCoder;
class QRVNObject;
using QRVNObjectRef = std::shared_ptr<QRVNObject>;

class QRVNObject : public std::enable_shared_from_this<QRVNObject> {
public:
    // The plain value classes, told apart without a dynamic cast (readers ask of every value they meet). Each is
    // final, so its kind names exactly its class; every other class is Other.
    enum class ValueKind : std::uint8_t { Other, String, Number, Null, Data, Date, Array, Dictionary, Set };

    QRVNObject() = default;
    virtual ~QRVNObject();
    ValueKind valueKind() const { return valueKind_; }

    // The object's own class name, as the class registry knows it ("Patch", "NSString", ...).
    virtual std::string className() const = 0;
    // The class name written under "$class"; the object's own by default.
    virtual std::string classNameForCoder() const { return className(); }
    // The object whose keys are written in place of this one; this object by default.
    virtual QRVNObjectRef replacementObjectForCoder(QRVNCoder& coder);
    // Writes this object's keys; writes none by default.
    virtual void encodeWithCoder(QRVNCoder& coder) const;
    // The object that takes this one's place in a decoded graph; this object by default.
    virtual QRVNObjectRef awakeAfterUsingCoder(QRVNCoder& coder);

    // Value semantics for the plain value classes; identity for everything else.
    virtual bool isEqual(const QRVNObject& other) const { return this == &other; }
    virtual std::size_t hashValue() const;

    // Key-value access by property name (used by the stored record of model objects). The defaults raise
    // the general exception: the class has no property of that name.
    virtual QRVNObjectRef valueForKey(const std::string& key) const;
    virtual void setValueForKey(const std::string& key, const QRVNObjectRef& value);

    // Coded object fields by coder key, for resolving aliases after a read. codedObjectForKey answers the
    // field's current value (nothing when unset or unknown); replaceCodedObject stores a value (or nothing)
    // and answers false when the object has no such field. A value of the wrong kind raises.
    virtual QRVNObjectRef codedObjectForKey(const std::string& key) const;
    virtual bool replaceCodedObject(const std::string& key, const QRVNObjectRef& value);

    virtual std::string description() const;

    template <class T> std::shared_ptr<T> as() { return std::dynamic_pointer_cast<T>(shared_from_this()); }
    template <class T> std::shared_ptr<const T> as() const { return std::dynamic_pointer_cast<const T>(shared_from_this()); }

protected:
    explicit QRVNObject(ValueKind kind) : valueKind_(kind) {}

private:
    ValueKind valueKind_ = ValueKind::Other;
};

// Casts an object reference to a class; nothing when the object is nothing or of another class. The plain value
// classes are told by their kind, everything else by a dynamic cast.
template <class T> std::shared_ptr<T> qrvn_cast(const QRVNObjectRef& object)
{
    if constexpr (requires { T::kValueKind; })
        return object && object->valueKind() == T::kValueKind ? std::static_pointer_cast<T>(object) : nullptr;
    else
        return std::dynamic_pointer_cast<T>(object);
}
// The same for a plain pointer, without touching the reference count.
template <class T> T* qrvn_cast(QRVNObject* object)
{
    if constexpr (requires { T::kValueKind; })
        return object && object->valueKind() == T::kValueKind ? static_cast<T*>(object) : nullptr;
    else
        return dynamic_cast<T*>(object);
}

// Equality of two references by the objects' own rules; two nothings are equal.
bool qrvnEqual(const QRVNObjectRef& a, const QRVNObjectRef& b);
