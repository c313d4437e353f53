/*
 * Compares and hashes by text alone, so a growable and a fixed string with the same text are equal
 * and share a hash.
 */
#include "foundation/model/QRVNString.h"

#include <functional>

bool QRVNString::isEqual(const QRVNObject& other) const
{
    const auto* s = dynamic_cast<const QRVNString*>(&other);
    return s && s->value_ == value_;
}

std::size_t QRVNString::hashValue() const { return std::hash<std::string>{}(value_); }
