// The one pool of entity ids of a rack: every parameter, port and two-dimensional pair takes its
// id here when attached to the core and gives it back when cleaned up. Core thread only.
//
// Ids are released exactly once; a second release would give one id to two parameters, so a
// release of an id not in use is refused (and reported to the caller).
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

namespace hzx_core::ids {

class IdGen {
 public:
  // The most recently released id, else the counter's value. Ends the process with
  // "IdGen registered too many ids" rather than issue 0xFFFF.
  std::uint16_t create();

  // False (and nothing changes) when the id is not in use: never issued, or already released.
  bool release(std::uint16_t id);

  bool inUse(std::uint16_t id) const { return inUse_.test(id); }

 private:
  std::vector<std::uint16_t> freeList_;
  std::uint16_t counter_ = 0;
  std::bitset<65536> inUse_;
};

}  // namespace hzx_core::ids
