/*
 * Supplies the defaults for a class that overrides nothing: it is written and read as itself, adds
 * no keys, hashes by address, and has no named properties or coded fields.
 */
#include "foundation/model/QRVNObject.h"

#include "foundation/model/QRVNException.h"

#include <functional>

QRVNObject::~QRVNObject() = default;

QRVNObjectRef QRVNObject::replacementObjectForCoder(QRVNCoder&) { return shared_from_this(); }

void QRVNObject::encodeWithCoder(QRVNCoder&) const {}

QRVNObjectRef QRVNObject::awakeAfterUsingCoder(QRVNCoder&) { return shared_from_this(); }

// Pairs with the default identity isEqual; a class that overrides isEqual must override this too,
// so that equal objects hash alike.
std::size_t QRVNObject::hashValue() const { return std::hash<const void*>{}(this); }

QRVNObjectRef QRVNObject::valueForKey(const std::string& key) const
{
    throw QRVNException(QRVNException::undefinedKeyName(),
                        "[" + className() + " valueForKey:]: this class is not key value coding-compliant for the key " + key + ".");
}

void QRVNObject::setValueForKey(const std::string& key, const QRVNObjectRef&)
{
    throw QRVNException(QRVNException::undefinedKeyName(),
                        "[" + className() + " setValue:forKey:]: this class is not key value coding-compliant for the key " + key + ".");
}

QRVNObjectRef QRVNObject::codedObjectForKey(const std::string&) const { return nullptr; }

bool QRVNObject::replaceCodedObject(const std::string&, const QRVNObjectRef&) { return false; }

std::string QRVNObject::description() const { return "<" + className() + ">"; }

bool qrvnEqual(const QRVNObjectRef& a, const QRVNObjectRef& b)
{
    if (!a || !b)
        return !a && !b;
    // The pointer test comes first, so a reference equals itself even where isEqual says no, as
    // with a NaN number.
    return a == b || a->isEqual(*b);
}
