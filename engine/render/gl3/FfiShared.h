// qrvn_gl3::ffi_shared: texts handed to GL as NUL-terminated strings.
#pragma once

#include <string>
#include <string_view>

namespace qrvn_gl3::ffi_shared {

// A NUL-terminated copy of `text`; a text holding a NUL byte is a programming error that stops.
std::string to_c_string(std::string_view text);

}  // namespace qrvn_gl3::ffi_shared
