/*
 * Prints by explicit length, since a string_view may lack a terminator, then aborts.
 */
#include "engine/core/Fatal.h"

#include <cstdio>
#include <cstdlib>

namespace hzx_core {

void fatal(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace hzx_core
