// What a consuming loop reads its messages through, so that another kind of source can stand in
// for a mailbox. Only the one consumer of the source calls fetch_all.
#pragma once

#include <vector>

namespace qrvn_message {

template <typename T>
class MessageSource {
 public:
  virtual ~MessageSource() = default;

  // Moves every message queued at this moment onto the end of `out`, oldest first; never waits.
  // An empty source leaves `out` unchanged.
  virtual void fetch_all(std::vector<T>& out) = 0;
};

}  // namespace qrvn_message
