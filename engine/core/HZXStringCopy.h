// Makes the HZXString the core library hands across the flat interface; the receiver frees it
// with hzx_string_free. Stateless; any thread.
#pragma once

#include "engine/core/hzx_records.h"

#include <optional>
#include <string_view>

namespace hzx_utils::c_api::string {

// A new NUL-terminated copy of `text` with len = text length + 1, or none when the text holds a
// NUL byte (no partial string is ever handed out). Callers substitute a fallback text of their own.
std::optional<HZXString> copy_from_str(std::string_view text);

}  // namespace hzx_utils::c_api::string
