/*
 * Keeps the entries in a vector that sets their order and, beyond 16 entries, a hash index from
 * key to position. Lookups, additions and removals by key go through find, which scans a small
 * vector and trusts the index for a larger one. So each change of size has to keep two rules: the
 * index is empty at 16 entries or fewer, and above that it holds the exact position of each key.
 */
#include "foundation/model/QRVNDictionary.h"

std::size_t QRVNDictionary::find(const std::string& key) const
{
    if (entries_.size() <= kIndexedCount) {
        // Length and last character first: keys of one record often share their start ("value0", "value1").
        const std::size_t n = key.size();
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const std::string& k = entries_[i].first;
            if (k.size() == n && (n == 0 || k[n - 1] == key[n - 1]) && k == key)
                return i;
        }
        return kAbsent;
    }
    const auto it = index_.find(key);
    return it == index_.end() ? kAbsent : it->second;
}

void QRVNDictionary::rebuildIndex()
{
    index_.clear();
    if (entries_.size() <= kIndexedCount)
        return;
    index_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        index_.emplace(entries_[i].first, i);
}

QRVNObjectRef QRVNDictionary::objectForKey(const std::string& key) const
{
    const std::size_t at = find(key);
    return at == kAbsent ? nullptr : entries_[at].second;
}

void QRVNDictionary::setObject(const std::string& key, QRVNObjectRef value)
{
    if (!value) {
        removeObject(key);
        return;
    }
    const std::size_t at = find(key);
    if (at != kAbsent) {
        entries_[at].second = std::move(value);
        return;
    }
    entries_.emplace_back(key, std::move(value));
    // The 17th entry indexes all 17 at once; from the 18th on, only the new one is added. Testing
    // for exactly 17 is enough because shrinking back to 16 clears the index.
    if (entries_.size() == kIndexedCount + 1)
        rebuildIndex();
    else if (entries_.size() > kIndexedCount + 1)
        index_.emplace(key, entries_.size() - 1);
}

bool QRVNDictionary::addObject(std::string key, QRVNObjectRef value)
{
    if (!value || find(key) != kAbsent)
        return false;
    entries_.emplace_back(std::move(key), std::move(value));
    // The key was moved into the entry, so the index copies it from there.
    if (entries_.size() == kIndexedCount + 1)
        rebuildIndex();
    else if (entries_.size() > kIndexedCount + 1)
        index_.emplace(entries_.back().first, entries_.size() - 1);
    return true;
}

void QRVNDictionary::removeObject(const std::string& key)
{
    const std::size_t at = find(key);
    if (at == kAbsent)
        return;
    if (!index_.empty())
        index_.erase(key);   // before the entry goes: the key may be the entry's own
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    if (entries_.size() <= kIndexedCount) {
        index_.clear();
        return;
    }
    // Later entries slid down one place: after removing position 3 of 20, positions 4 to 19 become
    // 3 to 18.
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
    // Order and growability do not count; with equal sizes and unique keys, checking one side
    // covers both.
    for (const auto& [key, value] : entries_)
        if (!qrvnEqual(value, d->objectForKey(key)))
            return false;
    return true;
}

bool QRVNDictionary::replaceCodedObject(const std::string& key, const QRVNObjectRef& value)
{
    // A value of nothing removes the key, and the answer is still true.
    setObject(key, value);
    return true;
}
