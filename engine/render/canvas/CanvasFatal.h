// Programming errors of the drawing stack (canvas, toolkit, view tree): print what was violated on
// standard error and end the process.
#pragma once

#include <string_view>

namespace dorvu {

[[noreturn]] void fatal(std::string_view message);

}  // namespace dorvu
