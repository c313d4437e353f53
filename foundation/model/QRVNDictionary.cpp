#include "foundation/model/QRVNDictionary.h"

QRVNObjectRef QRVNDictionary::objectForKey(const std::string& key) const
{
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : entries_[it->second].second;
}

void QRVNDictionary::setObject(const std::string& key, QRVNObjectRef value)
{
    if (!value) {
        removeObject(key);
        return;
    }
    const auto it = index_.find(key);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(value);
        return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
}

void QRVNDictionary::removeObject(const std::string& key)
{
    const auto it = index_.find(key);
    if (it == index_.end())
        return;
    const std::size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& [k, i] : index_)
        if (i > at)
            --i;
}

void QRVNDictionary::removeAll()
{
    entries_.clear();
    index_.clear();
}

bool QRVNDictionary::isEqual(const QRVNObject& other) const
{
    const auto* d = dynamic_cast<const QRVNDictionary*>(&other);
    if (!d || d->entries_.size() != entries_.size())
        return false;
    for (const auto& [key, value] : entries_)
        if (!qrvnEqual(value, d->objectForKey(key)))
            return false;
    return true;
}

bool QRVNDictionary::replaceCodedObject(const std::string& key, const QRVNObjectRef& value)
{
    setObject(key, value);
    return true;
}
