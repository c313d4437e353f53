// The application's address space: the fixed table of 103 controllable paths, registered in table
// order at addresses 0 to 102 when the remote-control system is created, read-only afterwards.
// Offers lookups only. Owned by the system; used on its thread.
#pragma once

#include "engine/remote/AddressSpaceInteger.h"

#include <span>

namespace hzx::rc {

struct FixedPath {
  const char* path;
  std::uint8_t capabilities;  // 1 Number, 0 Gate
};

class VexelAddressSpace : public AddressSpace {
 public:
  // The compiled-in table, in address order.
  static std::span<const FixedPath> fixedTable();

  // Registers every row of the table in order; `changes` receives one record per row.
  explicit VexelAddressSpace(std::vector<AddressSpaceChange>& changes);

  std::optional<AddressInfo> info_for_address(std::uint16_t address) const override {
    return space_.info_for_address(address);
  }
  std::optional<AddressInfo> info_for_path(std::string_view path) const override {
    return space_.info_for_path(path);
  }

 private:
  AddressSpaceInteger space_;
};

}  // namespace hzx::rc
