/*
 * Refuses text with an embedded NUL before allocating, so a refusal has nothing to release.
 */
#include "engine/core/HZXStringCopy.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace hzx_utils::c_api::string {

std::optional<HZXString> copy_from_str(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  auto* storage = static_cast<char*>(std::malloc(text.size() + 1));
  if (storage == nullptr) {
    throw std::bad_alloc();  // running out of memory is fatal in the core library
  }
  if (!text.empty()) {
    std::memcpy(storage, text.data(), text.size());
  }
  storage[text.size()] = '\0';
  // The length counts the terminator: "abc" gives len 4, and empty text gives a one-byte string
  // with len 1.
  return HZXString{storage, static_cast<std::uint64_t>(text.size() + 1)};
}

}  // namespace hzx_utils::c_api::string
