#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

// A bounded map from (collection, key) to a value that forgets the least recently used entry first.
// A limit of 0 turns the cache off. Not thread-safe: the owning connection holds its lock around every use.
template <class Value>
class KVLRUCache {
 public:
  explicit KVLRUCache(size_t limit = 0) : limit_(limit) {}

  size_t limit() const { return limit_; }
  size_t size() const { return index_.size(); }

  void setLimit(size_t limit) {
    limit_ = limit;
    trim();
  }

  // The cached value, or nullptr; a hit becomes the most recently used entry.
  const Value* find(const std::string& collection, const std::string& key) {
    auto found = index_.find(join(collection, key));
    if (found == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return &found->second->second;
  }

  void insert(const std::string& collection, const std::string& key, Value value) {
    if (limit_ == 0) return;
    std::string id = join(collection, key);
    auto found = index_.find(id);
    if (found != index_.end()) {
      found->second->second = std::move(value);
      order_.splice(order_.begin(), order_, found->second);
      return;
    }
    order_.emplace_front(id, std::move(value));
    index_.emplace(std::move(id), order_.begin());
    trim();
  }

  void erase(const std::string& collection, const std::string& key) {
    auto found = index_.find(join(collection, key));
    if (found == index_.end()) return;
    order_.erase(found->second);
    index_.erase(found);
  }

  void eraseCollection(const std::string& collection) {
    const std::string prefix = collection + '\0';
    for (auto it = order_.begin(); it != order_.end();) {
      if (it->first.compare(0, prefix.size(), prefix) == 0) {
        index_.erase(it->first);
        it = order_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void clear() {
    order_.clear();
    index_.clear();
  }

 private:
  using Entry = std::pair<std::string, Value>;

  static std::string join(const std::string& collection, const std::string& key) {
    std::string id;
    id.reserve(collection.size() + key.size() + 1);
    id.append(collection).push_back('\0');
    id.append(key);
    return id;
  }

  void trim() {
    while (index_.size() > limit_) {
      index_.erase(order_.back().first);
      order_.pop_back();
    }
  }

  size_t limit_;
  std::list<Entry> order_;
  std::unordered_map<std::string, typename std::list<Entry>::iterator> index_;
};
