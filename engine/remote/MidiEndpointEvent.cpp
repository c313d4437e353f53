/*
 * Turns what the MIDI client knows about endpoints into added and removed events. Notifications
 * are translated one at a time as they come, while endpoints already present are listed in one
 * pass, so both routes give the receiver the same event form.
 */
#include "engine/remote/MidiEndpointEvent.h"

namespace hzx::rc {

using vexel::midi::EndpointKind;
using vexel::midi::MidiNotification;

std::optional<MidiEndpointEvent> event_from_notification(const MidiNotification& notification) {
  if (!notification.isEndpoint || !notification.id) return std::nullopt;
  MidiEndpointEvent event;
  event.name = notification.name.value_or("Unnamed Device");
  event.id = *notification.id;
  // Every kind other than a source is reported as a destination.
  event.kind = notification.kind == EndpointKind::Source ? 0 : 1;
  switch (notification.type) {
    case MidiNotification::Type::ObjectAdded:
      event.type = MidiEndpointEvent::Type::Added;
      return event;
    case MidiNotification::Type::ObjectRemoved:
      event.type = MidiEndpointEvent::Type::Removed;
      return event;
    case MidiNotification::Type::PropertyChanged:
      // A property change that carries no private value concerns some other property and yields no
      // event.
      if (!notification.privateValue) return std::nullopt;
      // Only 1 means private. A change to 0 yields an added event even if the endpoint was
      // reported as added before.
      event.type = *notification.privateValue == 1 ? MidiEndpointEvent::Type::Removed : MidiEndpointEvent::Type::Added;
      return event;
    case MidiNotification::Type::Other:
      return std::nullopt;
  }
  return std::nullopt;
}

std::vector<MidiEndpointEvent> presentEndpointEvents(vexel::midi::MidiClient& client) {
  std::vector<MidiEndpointEvent> events;
  for (const auto& source : client.sources()) {
    events.push_back({MidiEndpointEvent::Type::Added, source.name.value_or("Unnamed Source"), source.id, 0});
  }
  for (const auto& destination : client.destinations()) {
    events.push_back({MidiEndpointEvent::Type::Added, destination.name.value_or("Unnamed Destination"), destination.id, 1});
  }
  return events;
}

}  // namespace hzx::rc
