// The MIDI client over the ALSA sequencer: one sequencer client with one input port; readable
// ports of other clients are the sources, writable ones the destinations (ports that do not
// export themselves are private and left out); the announce port's events are the notifications;
// a connected source is subscribed to our input port. One reader thread of its own polls the
// sequencer, turns each event back into raw MIDI bytes and hands them to the source's handler.
//
// Endpoint ids: a 31-bit hash of the client and port names (and the position among ports with
// the same names), so that a controller keeps its id across restarts and replugging.
#pragma once

#include "platform/alsa/MidiClient.h"

namespace vexel::midi {

class AlsaSequencer;

// Opens the system's sequencer. When it is unavailable (no kernel sequencer, no permission) answers null
// with the negative errno in `status`; alsa-lib's own error printing is silenced.
std::unique_ptr<MidiClient> createAlsaMidiClient(const std::string& clientName, const std::string& inputPortName,
                                                 NotificationHandler notifications, int& status);

// The same client on a sequencer already open (tests hand in a scripted one); takes it over and closes it,
// also when setting up the client fails (null, the negative errno in `status`).
std::unique_ptr<MidiClient> createAlsaMidiClientOn(std::unique_ptr<AlsaSequencer> sequencer,
                                                   const std::string& clientName, const std::string& inputPortName,
                                                   NotificationHandler notifications, int& status);

// The stable endpoint id for a port: FNV-1a over "client\nport\n<occurrence>", top bit cleared.
std::int32_t alsaEndpointId(const std::string& clientName, const std::string& portName, int occurrence);

// The name shown for a port: the port name when it already begins with the client name,
// otherwise "client: port".
std::string alsaEndpointName(const std::string& clientName, const std::string& portName);

}  // namespace vexel::midi
