// The process-wide table behind the feature flags: flag index -> on/off under a reader-writer
// lock. Made on first use (safe against concurrent first calls); entries are never removed, and a
// missing entry reads as off.
#pragma once

#include <cstddef>
#include <shared_mutex>
#include <unordered_map>

namespace togg {

class FeatureTable {
 public:
  static FeatureTable& shared();

  void set(std::size_t index, bool enabled);
  bool check(std::size_t index) const;

 private:
  mutable std::shared_mutex lock_;
  std::unordered_map<std::size_t, bool> flags_;
};

}  // namespace togg
