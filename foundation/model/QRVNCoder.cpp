/*
 * Turns optional strings into objects and back so that both ways agree: a missing string writes no
 * key, and an absent key reads as missing.
 */
#include "foundation/model/QRVNCoder.h"

#include "foundation/model/QRVNException.h"
#include "foundation/model/QRVNNull.h"
#include "foundation/model/QRVNString.h"

QRVNCoder::~QRVNCoder() = default;

bool QRVNCoder::isPendingAlias(const QRVNObjectRef&) const { return false; }

void QRVNCoder::encodeString(const std::optional<std::string>& value, const std::string& key)
{
    if (value)
        encodeObject(QRVNString::make(*value), key);
}

std::optional<std::string> QRVNCoder::decodeString(const std::string& key)
{
    QRVNObjectRef object = decodeObject(key);
    // Asked before the cast, since a pending alias or the null object is no QRVNString and would
    // otherwise raise.
    if (!object || isPendingAlias(object) || isNullObject(object))
        return std::nullopt;
    auto text = std::dynamic_pointer_cast<QRVNString>(object);
    if (!text)
        raiseWrongKind(key, "a string", object);
    return text->value();
}

void QRVNCoder::raiseWrongKind(const std::string& key, const char* expected, const QRVNObjectRef& found)
{
    // Data found under "name" gives: The value for the key "name" should be a string but is an
    // object of class NSData.
    throw QRVNException(QRVNException::invalidArchiveName(),
                        "The value for the key \"" + key + "\" should be " + expected + " but is " +
                            (found ? "an object of class " + found->className() : std::string("nothing")) + ".");
}

bool QRVNCoder::isNullObject(const QRVNObjectRef& object) { return QRVNNull::isNull(object); }
