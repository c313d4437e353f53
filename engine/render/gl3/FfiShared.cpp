/*
 * Copies a text for C calls, aborting on an inner NUL, where C would end the string early.
 */
#include "engine/render/gl3/FfiShared.h"

#include <cstdio>
#include <cstdlib>

namespace qrvn_gl3::ffi_shared {

std::string to_c_string(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    std::fputs("to_c_string: the text holds a NUL byte\n", stderr);
    std::abort();
  }
  return std::string(text);
}

}  // namespace qrvn_gl3::ffi_shared
