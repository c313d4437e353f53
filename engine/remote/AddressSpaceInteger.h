// The address registry: hands out addresses consecutively from 0 in registration order and never
// releases one. At most 65535 addresses (0 to 65534) exist. Filled at creation of the
// remote-control system, read-only afterwards; not locked.
#pragma once

#include "engine/remote/AddressSpace.h"

#include <string>
#include <unordered_map>

namespace hzx::rc {

class AddressSpaceInteger : public AddressSpace, public AddressSpaceDynamic {
 public:
  // The refusal text when a new path would need more addresses than exist.
  static constexpr const char* kTooManyAddresses = "AddressSpaceInteger registered too many addresses";

  std::optional<AddressInfo> info_for_address(std::uint16_t address) const override;
  std::optional<AddressInfo> info_for_path(std::string_view path) const override;

  // A path registered again keeps its address and takes the new capabilities; a change record is
  // appended in both cases. A refused registration is logged and changes nothing.
  bool register_path(std::string_view path, std::uint8_t capabilities,
                     std::vector<AddressSpaceChange>& changes) override;

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint16_t address;
    std::uint8_t capabilities;
  };
  struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
  };

  std::uint16_t next_address_ = 0;
  std::unordered_map<std::string, Entry, PathHash, std::equal_to<>> entries_;
};

}  // namespace hzx::rc
