/*
 * Compares bytes by content, ignoring growability; equal data share a length, hence a hash.
 */
#include "foundation/model/QRVNData.h"

bool QRVNData::isEqual(const QRVNObject& other) const
{
    const auto* d = dynamic_cast<const QRVNData*>(&other);
    return d && d->bytes_ == bytes_;
}

std::size_t QRVNData::hashValue() const { return bytes_.size(); }
