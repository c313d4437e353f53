/*
 * Compares arrays element by element and lets a coder reach elements through text keys, which
 * parseIndex turns into indexes.
 */
#include "foundation/model/QRVNArray.h"

#include "foundation/model/QRVNNull.h"

#include <charconv>

namespace {
bool parseIndex(const std::string& key, std::size_t& index)
{
    // Eighteen digits stay below the 64-bit limit.
    if (key.empty() || key.size() > 18)
        return false;
    const auto* end = key.data() + key.size();
    const auto result = std::from_chars(key.data(), end, index);
    // The whole key must be digits: "12" gives 12, while "12a" and "-1" are refused.
    return result.ec == std::errc() && result.ptr == end;
}
} // namespace

bool QRVNArray::isEqual(const QRVNObject& other) const
{
    // Growability is not compared, so a fixed and a growable array can be equal.
    const auto* a = dynamic_cast<const QRVNArray*>(&other);
    if (!a || a->items_.size() != items_.size())
        return false;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (!qrvnEqual(items_[i], a->items_[i]))
            return false;
    return true;
}

QRVNObjectRef QRVNArray::codedObjectForKey(const std::string& key) const
{
    std::size_t index = 0;
    return parseIndex(key, index) ? at(index) : nullptr;
}

bool QRVNArray::replaceCodedObject(const std::string& key, const QRVNObjectRef& value)
{
    std::size_t index = 0;
    // Replaces existing elements only; it never appends.
    if (!parseIndex(key, index) || index >= items_.size())
        return false;
    items_[index] = value ? value : QRVNNull::null();
    return true;
}
