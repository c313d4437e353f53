// Any bytes as a legacy mapping file: one result or one error, never a crash, a hang or
// unbounded memory. A file that reads is converted as a load would.
#include "engine/legacy_mappings/LegacyConversion.h"
#include "engine/legacy_mappings/LegacyReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto root = vexel_legacy_rc_mappings::read_legacy_mappings_root(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (auto* set = std::get_if<vexel_legacy_rc_mappings::format::midi::MappingSet>(&root)) {
    for (auto& [key, mapping] : set->members.entries) (void)vexel_legacy_rc_mappings::convert_legacy_mapping(key, mapping);
  }
  return 0;
}
