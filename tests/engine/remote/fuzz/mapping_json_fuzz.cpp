// Reads arbitrary text as a mapping object. Whatever reads must convert to its stored form, write
// back as JSON and read again to the same output form; nothing may crash.
#include "engine/remote/MappingJson.h"

#include <cstdlib>
#include <string_view>

using namespace hzx::rc;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = json::readMappingForAdding(text);
  auto* mapping = std::get_if<std::optional<MappingAddressed>>(&read);
  if (mapping == nullptr || !*mapping) return 0;

  check((*mapping)->output.input.channel <= 15 && (*mapping)->output.input.number <= 127);
  const MappingRuntime runtime = MappingRuntime::from(**mapping);
  const std::string written = json::writeMappingObject(9, runtime);
  auto again = json::readMappingForAdding(written);
  auto* reread = std::get_if<std::optional<MappingAddressed>>(&again);
  check(reread != nullptr && reread->has_value());
  // The written form is canonical: reading it back and storing it gives the same chain.
  check(json::writeMappingObject(9, MappingRuntime::from(**reread)) == written);
  return 0;
}
