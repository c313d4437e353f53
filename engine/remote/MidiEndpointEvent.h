// An endpoint that appeared or went, made by the MIDI client's notification handler (MIDI thread)
// and at creation for the endpoints present then; read by the system's update.
#pragma once

#include "platform/alsa/MidiClient.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hzx::rc {

struct MidiEndpointEvent {
  enum class Type : std::uint8_t { Added = 0, Removed = 1 };

  Type type = Type::Added;
  std::string name;
  std::int32_t id = 0;
  std::uint8_t kind = 0;  // 0 source, 1 destination
};

// The event a notification yields, or none (other object types, an unreadable id, other
// properties). A private endpoint counts as removed, a public one as added; names that cannot be
// read become "Unnamed Device".
std::optional<MidiEndpointEvent> event_from_notification(const vexel::midi::MidiNotification& notification);

// One added event for every source present, then every destination, named "Unnamed Source" or
// "Unnamed Destination" when the name cannot be read.
std::vector<MidiEndpointEvent> presentEndpointEvents(vexel::midi::MidiClient& client);

}  // namespace hzx::rc
