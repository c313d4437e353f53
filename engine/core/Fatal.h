// Programming errors of the engine core: print what was violated on standard error and end the
// process at once (nothing is unwound).
#pragma once

#include <string_view>

namespace hzx_core {

[[noreturn]] void fatal(std::string_view message);

}  // namespace hzx_core
