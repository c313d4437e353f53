// What the MIDI protocol reports to the user interface. Called on the thread that runs the
// protocol.
#pragma once

#include "engine/remote/MappingStorage.h"

namespace hzx::rc {

class ProtocolMidiPresenter {
 public:
  virtual ~ProtocolMidiPresenter() = default;
  virtual void mappings_added(const std::map<std::uint64_t, MappingAddressed>& added) = 0;
  virtual void mappings_removed(const std::set<std::uint64_t>& removed) = 0;
  virtual void learn_mode_enabled() = 0;
  virtual void learn_mode_disabled() = 0;
  virtual void selected_address_set(std::uint16_t address, std::uint8_t kind) = 0;
};

}  // namespace hzx::rc
