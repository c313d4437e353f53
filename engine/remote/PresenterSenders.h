// The engine-side holders of the presenter callback records. One sender is shared by the system
// and its presenters and is used by one call at a time: using it again from inside one of its own
// callbacks is a programming error ("already borrowed"). A call on a sender that is not connected
// is skipped with a warning line, and whatever it would have handed over is freed.
#pragma once

#include "engine/remote/PresenterReceiverInfo.h"

#include <cstdint>
#include <string>

struct ContextPresenterSender {
  ContextPresenterReceiverInfo info{};
  bool borrowed = false;

  void address_registered(std::uint16_t address, HZXString path);
  void address_selected(std::uint16_t address);
};

struct MidiPresenterSender {
  MidiPresenterReceiverInfo info{};
  bool borrowed = false;

  void learn_mode_enabled();
  void learn_mode_disabled();
  void mappings_added(QuilletBuffer mappings);
  void mappings_removed(QuilletBuffer mapping_ids);
  void endpoint_added(HZXString name, std::int32_t endpoint_id);
  void endpoint_removed(std::int32_t endpoint_id);
};
