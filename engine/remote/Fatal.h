// Programming errors of the remote-control engine: print the message and stop the program.
#pragma once

#include <string_view>

namespace hzx::rc {

[[noreturn]] void fatal(std::string_view message);

}  // namespace hzx::rc

#define HZX_RC_REQUIRE_NON_NULL(pointer, name) \
  do {                                         \
    if ((pointer) == nullptr) ::hzx::rc::fatal("assertion failed: !" name ".is_null()"); \
  } while (false)
