// A remote-control protocol: turns its own input into addressed messages once per update. The
// system holds one (MIDI) and calls it on the thread that runs the system.
#pragma once

#include "engine/remote/AddressSpace.h"
#include "engine/remote/HZXRCMessage.h"

#include <vector>

namespace hzx::rc {

// Selection kinds: 0 Gate, 1 Number (the selected address's capabilities), 2 none.
inline constexpr std::uint8_t kSelectionNone = 2;

class Protocol {
 public:
  virtual ~Protocol() = default;
  // Processes the protocol's mailboxes and appends what it produces to `outputs`.
  virtual void update(const AddressSpace& space, std::vector<AddressedMessage>& outputs) = 0;
  // Final work before the system is released.
  virtual void cleanup(const AddressSpace& space) = 0;
  virtual void set_selection(std::uint16_t address, std::uint8_t kind) = 0;
  virtual void handle_address_space_changes(const std::vector<AddressSpaceChange>& changes) = 0;
};

}  // namespace hzx::rc
