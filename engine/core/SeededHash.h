// Hash maps and sets keyed by entity id whose hashing is seeded randomly per instance, so their
// iteration order differs between maps and between runs: nothing may depend on it.
#pragma once

#include "engine/core/Pcg64Mcg.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

namespace hzx_core {

class SeededHash {
 public:
  SeededHash() : key_(random::systemRandomU64()) {}

  std::size_t operator()(std::uint16_t id) const {
    // splitmix64 finaliser over the keyed id
    std::uint64_t z = key_ + 0x9E3779B97F4A7C15ULL * (static_cast<std::uint64_t>(id) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::size_t>(z ^ (z >> 31));
  }

 private:
  std::uint64_t key_;
};

template <typename V>
using IdMap = std::unordered_map<std::uint16_t, V, SeededHash>;
using IdSet = std::unordered_set<std::uint16_t, SeededHash>;

}  // namespace hzx_core
