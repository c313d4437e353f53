/*
 * Reports to stderr, then aborts, so no destructors run.
 */
#include "engine/remote/Fatal.h"

#include <cstdio>
#include <cstdlib>

namespace hzx::rc {

void fatal(std::string_view message) {
  // Bounded by length, since a view may lack a terminator.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace hzx::rc
