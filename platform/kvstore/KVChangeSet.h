#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// What one committed read-write transaction changed: the collections and keys it set or removed.
// A change set with everythingChanged() stands for changes this process cannot name (another process wrote
// to the file, or a reader fell so far behind that the record is gone): readers must treat every key as changed.
class KVChangeSet {
 public:
  enum class Kind { Set, Removed, CollectionCleared };
  struct Change {
    Kind kind;
    std::string collection;
    std::string key;  // empty for CollectionCleared
  };

  KVChangeSet() = default;
  explicit KVChangeSet(std::uint64_t commitSequence) : commitSequence_(commitSequence) {}
  static KVChangeSet everything(std::uint64_t commitSequence);

  // Sequence number of the commit in the file; strictly increasing, one per committed change.
  std::uint64_t commitSequence() const { return commitSequence_; }
  void setCommitSequence(std::uint64_t sequence) { commitSequence_ = sequence; }
  bool everythingChanged() const { return everything_; }
  bool empty() const { return !everything_ && ordered_.empty() && cleared_.empty(); }

  // Recording, in the order of the transaction. A later change of the same key replaces the earlier one.
  void recordSet(const std::string& collection, const std::string& key);
  void recordRemoved(const std::string& collection, const std::string& key);
  void recordCollectionCleared(const std::string& collection);

  // Changes of single keys, in the order each key was first touched (a cleared collection is not listed here).
  std::vector<Change> changes() const;
  // Collections emptied as a whole by this commit.
  const std::vector<std::string>& clearedCollections() const { return cleared_; }
  // Every collection touched, in first-touched order.
  std::vector<std::string> collections() const;
  // Keys of one collection that changed (set or removed), in first-touched order.
  std::vector<std::string> keysInCollection(const std::string& collection) const;

  bool touchesCollection(const std::string& collection) const;
  bool touchesKey(const std::string& key, const std::string& collection) const;

 private:
  void record(Kind kind, const std::string& collection, const std::string& key);

  std::uint64_t commitSequence_ = 0;
  bool everything_ = false;
  std::vector<Change> ordered_;
  std::vector<bool> live_;  // ordered_[i] still current (not overtaken by a clear)
  std::unordered_map<std::string, size_t> index_;  // collection + '\0' + key -> position in ordered_
  std::vector<std::string> cleared_;
};
