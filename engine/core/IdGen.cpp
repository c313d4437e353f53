/*
 * Reuses released ids, last in first out, before advancing the counter; a bitset marks the ids in
 * use.
 */
#include "engine/core/IdGen.h"

#include "engine/core/Fatal.h"

namespace hzx_core::ids {

std::uint16_t IdGen::create() {
  if (!freeList_.empty()) {
    const std::uint16_t id = freeList_.back();
    freeList_.pop_back();
    inUse_.set(id);
    return id;
  }
  // Tested before the increment, so 0xFFFE is the last fresh id and the counter never wraps.
  if (counter_ == 0xFFFF) {
    fatal("IdGen registered too many ids");
  }
  const std::uint16_t id = counter_++;
  inUse_.set(id);
  return id;
}

bool IdGen::release(std::uint16_t id) {
  if (!inUse_.test(id)) {
    return false;
  }
  inUse_.reset(id);
  freeList_.push_back(id);
  return true;
}

}  // namespace hzx_core::ids
