/*
 * Writes one message to standard error, flushes it and aborts without unwinding.
 */
#include "engine/render/canvas/CanvasFatal.h"

#include <cstdio>
#include <cstdlib>

namespace dorvu {

void fatal(std::string_view message) {
  // The precision bounds the read, since a string_view need not end in a zero byte.
  std::fprintf(stderr, "%.*s\n", int(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace dorvu
