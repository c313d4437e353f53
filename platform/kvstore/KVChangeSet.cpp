/*
 * Collects the changes of one transaction as an append-only list, in which a live flag marks the
 * entries that still count. An index finds the latest entry of a key, so a repeated change only
 * updates its kind. Clearing a collection turns its earlier entries off and notes the name
 * separately; keys recorded later become new live entries. In a set made by everything() the list
 * stays empty, and only the touches queries answer for it.
 */
#include "platform/kvstore/KVChangeSet.h"

#include <algorithm>

namespace {
// The zero byte keeps pairs apart that would otherwise join to the same text, such as "ab" + "c"
// and "a" + "bc".
std::string indexKey(const std::string& collection, const std::string& key) {
  std::string joined;
  joined.reserve(collection.size() + key.size() + 1);
  joined.append(collection).push_back('\0');
  joined.append(key);
  return joined;
}
}  // namespace

KVChangeSet KVChangeSet::everything(std::uint64_t commitSequence) {
  KVChangeSet set(commitSequence);
  set.everything_ = true;
  return set;
}

void KVChangeSet::record(Kind kind, const std::string& collection, const std::string& key) {
  const std::string id = indexKey(collection, key);
  auto found = index_.find(id);
  // An entry switched off by a clear is not revived. Set, clear, set of one key leaves two entries
  // flagged false and true, and the index moves to the second.
  if (found != index_.end() && live_[found->second]) {
    ordered_[found->second].kind = kind;
    return;
  }
  index_[id] = ordered_.size();
  ordered_.push_back(Change{kind, collection, key});
  live_.push_back(true);
}

void KVChangeSet::recordSet(const std::string& collection, const std::string& key) { record(Kind::Set, collection, key); }

void KVChangeSet::recordRemoved(const std::string& collection, const std::string& key) {
  record(Kind::Removed, collection, key);
}

void KVChangeSet::recordCollectionCleared(const std::string& collection) {
  // Keys of the collection touched before the clear are gone now; the clear names them all.
  for (size_t i = 0; i < ordered_.size(); ++i) {
    if (live_[i] && ordered_[i].collection == collection) live_[i] = false;
  }
  if (std::find(cleared_.begin(), cleared_.end(), collection) == cleared_.end()) cleared_.push_back(collection);
}

std::vector<KVChangeSet::Change> KVChangeSet::changes() const {
  std::vector<Change> result;
  for (size_t i = 0; i < ordered_.size(); ++i) {
    if (live_[i]) result.push_back(ordered_[i]);
  }
  return result;
}

std::vector<std::string> KVChangeSet::collections() const {
  std::vector<std::string> result = cleared_;
  for (size_t i = 0; i < ordered_.size(); ++i) {
    if (!live_[i]) continue;
    if (std::find(result.begin(), result.end(), ordered_[i].collection) == result.end()) {
      result.push_back(ordered_[i].collection);
    }
  }
  return result;
}

std::vector<std::string> KVChangeSet::keysInCollection(const std::string& collection) const {
  std::vector<std::string> result;
  for (size_t i = 0; i < ordered_.size(); ++i) {
    if (live_[i] && ordered_[i].collection == collection) result.push_back(ordered_[i].key);
  }
  return result;
}

bool KVChangeSet::touchesCollection(const std::string& collection) const {
  if (everything_) return true;
  if (std::find(cleared_.begin(), cleared_.end(), collection) != cleared_.end()) return true;
  for (size_t i = 0; i < ordered_.size(); ++i) {
    if (live_[i] && ordered_[i].collection == collection) return true;
  }
  return false;
}

bool KVChangeSet::touchesKey(const std::string& key, const std::string& collection) const {
  if (everything_) return true;
  // After a clear this is true for any key of the collection, even one that was never stored.
  if (std::find(cleared_.begin(), cleared_.end(), collection) != cleared_.end()) return true;
  auto found = index_.find(indexKey(collection, key));
  return found != index_.end() && live_[found->second];
}
