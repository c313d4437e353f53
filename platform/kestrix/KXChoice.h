// Which of a few alternatives the selects sharing it draw (KXSelect): a structural choice of a module
// (a route, a level at exactly 0 or 1, modulation on or off). Selects that change together share one
// choice, so they flip as one. The layer builds the fused programs of the chains the other
// alternatives make ahead, from the chains it draws (KXContext::setAheadChainsPerFrame). Set on the
// thread that pulls the frame (the render thread), like filter inputs.
#pragma once

#include <cstddef>

class KXChoice {
 public:
  explicit KXChoice(size_t count) : count_(count < 1 ? 1 : count) {}
  KXChoice(const KXChoice&) = delete;
  KXChoice& operator=(const KXChoice&) = delete;

  size_t count() const { return count_; }
  size_t index() const { return index_; }
  // An index past the last alternative selects the last one.
  void setIndex(size_t index) { index_ = index < count_ ? index : count_ - 1; }

 private:
  size_t count_;
  size_t index_ = 0;
};
