// The lookup side of the remote-control address space: 16-bit addresses for control paths such as
// "/synth/mixer/controlA/set", with the message kind each accepts. Read-only after creation, used
// on the thread that runs the remote-control system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hzx::rc {

// The answer of a lookup; the path is a copy.
struct AddressInfo {
  std::string path;
  std::uint16_t address = 0;
  std::uint8_t capabilities = 0;  // the message kind the address accepts: 1 Number, 0 Gate

  friend bool operator==(const AddressInfo&, const AddressInfo&) = default;
};

// The record of one registration: the path's info after it was registered. Registration appends
// these to a list the caller supplies; that list is how the dispatcher and the protocols learn
// the addresses.
struct AddressSpaceChange {
  AddressInfo info;
};

class AddressSpace {
 public:
  virtual ~AddressSpace() = default;
  // None when no entry holds that address.
  virtual std::optional<AddressInfo> info_for_address(std::uint16_t address) const = 0;
  // None when the path is not registered; paths compare byte for byte.
  virtual std::optional<AddressInfo> info_for_path(std::string_view path) const = 0;
};

class AddressSpaceDynamic {
 public:
  virtual ~AddressSpaceDynamic() = default;
  // Registers or updates one path and appends one change record to `changes`. Answers false
  // (and appends nothing) only when a new path would need a 65536th address.
  virtual bool register_path(std::string_view path, std::uint8_t capabilities,
                             std::vector<AddressSpaceChange>& changes) = 0;
};

}  // namespace hzx::rc
