/*
 * Keeps a table from path to address and capabilities, searched by hash for a path and by scan for
 * an address. Registration updates or adds an entry, then reads it back to report the change.
 */
#include "engine/remote/AddressSpaceInteger.h"

#include "engine/remote/RCLog.h"

namespace hzx::rc {

std::optional<AddressInfo> AddressSpaceInteger::info_for_address(std::uint16_t address) const {
  // A linear pass: the application's table holds 103 entries.
  for (const auto& [path, entry] : entries_) {
    if (entry.address == address) return AddressInfo{path, entry.address, entry.capabilities};
  }
  return std::nullopt;
}

std::optional<AddressInfo> AddressSpaceInteger::info_for_path(std::string_view path) const {
  auto found = entries_.find(path);
  if (found == entries_.end()) return std::nullopt;
  return AddressInfo{found->first, found->second.address, found->second.capabilities};
}

bool AddressSpaceInteger::register_path(std::string_view path, std::uint8_t capabilities,
                                        std::vector<AddressSpaceChange>& changes) {
  auto found = entries_.find(path);
  if (found != entries_.end()) {
    found->second.capabilities = capabilities;
  } else {
    // After addresses 0 to 65534 are given out the counter stands at 65535; one more increment
    // would wrap to 0 and repeat addresses. Known paths skip this test, so they can still be
    // updated when the table is full.
    if (next_address_ == 0xFFFF) {
      log::error(log::kSystemTarget, kTooManyAddresses);
      return false;
    }
    entries_.emplace(std::string(path), Entry{next_address_, capabilities});
    ++next_address_;
  }
  changes.push_back(AddressSpaceChange{*info_for_path(path)});
  return true;
}

}  // namespace hzx::rc
