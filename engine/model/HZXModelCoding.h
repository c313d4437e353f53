#pragma once
// Conversions between the typed fields of the patch model and the objects a keyed coder hands over. A value of
// the wrong kind raises (so a malformed record fails its read with a clear error instead of half-filling an
// object); nothing and the null object read as "no value".

#include "engine/model/UrbaCoderAliasPlaceholder.h"

#include "foundation/model/QRVNCoder.h"
#include "foundation/model/QRVNDate.h"
#include "foundation/model/QRVNException.h"
#include "foundation/model/QRVNNull.h"
#include "foundation/model/QRVNString.h"

#include <chrono>
#include <optional>
#include <string>

using HZXDate = std::chrono::system_clock::time_point;

namespace hzx_model_coding {

inline bool isNothing(const QRVNObjectRef& v) { return !v || QRVNNull::isNull(v); }

[[noreturn]] inline void raiseCycle(const std::string& key)
{
    throw QRVNException(QRVNException::invalidArchiveName(),
                        "The value for the key \"" + key + "\" refers to an object that contains it (a cycle of aliases).");
}

inline void rejectPending(const QRVNObjectRef& v, const std::string& key)
{
    // The stand-in is one shared object.
    if (v && v == std::static_pointer_cast<QRVNObject>(UrbaCoderAliasPlaceholder::placeholder()))
        raiseCycle(key);
}

inline std::optional<std::string> toString(const QRVNObjectRef& v, const std::string& key)
{
    rejectPending(v, key);
    if (isNothing(v))
        return std::nullopt;
    auto* s = qrvn_cast<QRVNString>(v.get());
    if (!s)
        QRVNCoder::raiseWrongKind(key, "a string", v);
    return s->value();
}

inline std::optional<HZXDate> toDate(const QRVNObjectRef& v, const std::string& key)
{
    rejectPending(v, key);
    if (isNothing(v))
        return std::nullopt;
    auto* d = qrvn_cast<QRVNDate>(v.get());
    if (!d)
        QRVNCoder::raiseWrongKind(key, "a date", v);
    return d->timePoint();
}

template <class T> std::shared_ptr<T> toObject(const QRVNObjectRef& v, const std::string& key, const char* expected)
{
    rejectPending(v, key);
    if (isNothing(v))
        return nullptr;
    auto typed = qrvn_cast<T>(v);
    if (!typed)
        QRVNCoder::raiseWrongKind(key, expected, v);
    return typed;
}

inline QRVNObjectRef fromString(const std::optional<std::string>& s) { return s ? QRVNString::make(*s) : nullptr; }
inline QRVNObjectRef fromDate(const std::optional<HZXDate>& d) { return d ? QRVNDate::fromTimePoint(*d) : nullptr; }

// Reads an object key into a field through the object's replaceCodedObject; an alias to an object not yet
// complete is left for the coder to put in place after the whole archive is read.
template <class Object> void decodeField(QRVNCoder& coder, Object& object, const std::string& key)
{
    QRVNObjectRef value = coder.decodeObject(key);
    if (coder.isPendingAlias(value))
        return;
    object.replaceCodedObject(key, value);
}

} // namespace hzx_model_coding
