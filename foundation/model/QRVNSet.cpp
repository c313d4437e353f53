/*
 * Holds members twice: a vector keeps insertion order and a multimap leads from a member's hash to
 * its index there. Every lookup goes through find, and each change must leave both containers in
 * step. A member's hash must not change while it is held, or find looks under the wrong key.
 */
#include "foundation/model/QRVNSet.h"

std::ptrdiff_t QRVNSet::find(const QRVNObjectRef& member) const
{
    if (!member)
        return -1;
    // Equal hashes only nominate candidates; qrvnEqual decides, so unequal members with one hash
    // can coexist.
    const auto range = byHash_.equal_range(member->hashValue());
    for (auto it = range.first; it != range.second; ++it)
        if (qrvnEqual(members_[it->second], member))
            return static_cast<std::ptrdiff_t>(it->second);
    return -1;
}

bool QRVNSet::contains(const QRVNObjectRef& member) const { return find(member) >= 0; }

void QRVNSet::add(const QRVNObjectRef& member)
{
    if (!member || find(member) >= 0)
        return;
    // Runs before push_back, while size() is still the index the new member will get.
    byHash_.emplace(member->hashValue(), members_.size());
    members_.push_back(member);
}

void QRVNSet::remove(const QRVNObjectRef& member)
{
    const std::ptrdiff_t at = find(member);
    if (at < 0)
        return;
    members_.erase(members_.begin() + at);
    // Erasing shifts every later index down by one, so the whole map is rebuilt in linear time.
    byHash_.clear();
    for (std::size_t i = 0; i < members_.size(); ++i)
        byHash_.emplace(members_[i]->hashValue(), i);
}

void QRVNSet::removeAll()
{
    members_.clear();
    byHash_.clear();
}

bool QRVNSet::isEqual(const QRVNObject& other) const
{
    const auto* s = dynamic_cast<const QRVNSet*>(&other);
    if (!s || s->members_.size() != members_.size())
        return false;
    // Members are distinct and the counts match, so checking one direction is enough.
    for (const auto& m : members_)
        if (!s->contains(m))
            return false;
    return true;
}
