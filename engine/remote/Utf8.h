// UTF-8 checks for text that crosses the flat interface.
#pragma once

#include <string_view>

namespace hzx::rc {

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool isValidUtf8(std::string_view text);

}  // namespace hzx::rc
