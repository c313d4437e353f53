// The small interface the engine's MIDI input uses: a MIDI client with endpoint notifications,
// the enumeration of sources and destinations, and the connection of a source to our input port.
// The ALSA sequencer implements it (AlsaMidiClient); tests and other backends stand in for it.
//
// Threads: notifications and packets arrive on the client's own thread; every other call comes
// from the thread that owns the engine and never waits on the client's thread. Handlers must only
// decode and post, never wait.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexel::midi {

enum class EndpointKind : std::uint8_t { Source = 0, Destination = 1 };

// One endpoint. `id` is stable while the endpoint exists (and, for ALSA, across restarts as long
// as the device keeps its names); `name` is none when it cannot be read.
struct MidiEndpoint {
  std::int32_t id = 0;
  std::optional<std::string> name;
  EndpointKind kind = EndpointKind::Source;
};

// One notification of the client, in the shape the engine turns into endpoint events:
//   ObjectAdded / ObjectRemoved  an object appeared or went; `endpoint` is set when the object is
//                                a source or a destination of another client
//   PropertyChanged              a property of an endpoint changed; `privateValue` is set when the
//                                property is "private" (1: hidden from other clients, 0: public)
// `endpoint.id` is none when it cannot be read.
struct MidiNotification {
  enum class Type : std::uint8_t { ObjectAdded, ObjectRemoved, PropertyChanged, Other };

  Type type = Type::Other;
  bool isEndpoint = false;
  EndpointKind kind = EndpointKind::Source;
  std::optional<std::int32_t> id;
  std::optional<std::string> name;
  std::optional<std::int32_t> privateValue;
};

using NotificationHandler = std::function<void(const MidiNotification&)>;
// The raw MIDI bytes of one packet list from one source, in order.
using PacketHandler = std::function<void(std::span<const std::uint8_t> bytes)>;

// The outcome of connecting or disconnecting a source.
struct MidiResult {
  enum class Kind : std::uint8_t { Ok, NoSuchSource, Failed };
  Kind kind = Kind::Ok;
  int status = 0;  // the platform's status code for Failed

  bool ok() const { return kind == Kind::Ok; }
  static MidiResult success() { return {}; }
  static MidiResult noSuchSource() { return {Kind::NoSuchSource, 0}; }
  static MidiResult failed(int status) { return {Kind::Failed, status}; }
};

class MidiClient {
 public:
  virtual ~MidiClient() = default;

  // The endpoints present now, in the platform's order.
  virtual std::vector<MidiEndpoint> sources() = 0;
  virtual std::vector<MidiEndpoint> destinations() = 0;

  // Connects the source with that id to the client's input port; its packets go to `handler` on
  // the client's thread until it is disconnected. Connecting a connected id replaces its handler.
  // A client may make the change on its own thread and return at once (the ALSA client does, so
  // that the caller never waits on a packet being decoded); it then answers success, connects the
  // source whenever it is present, and logs what fails.
  virtual MidiResult connectSource(std::int32_t id, PacketHandler handler) = 0;
  // Stops the source's packets. A client that makes the change on its own thread may still deliver
  // a packet it was reading when the call came; it keeps the handler, and whatever the handler
  // holds, alive until then, and never calls it afterwards.
  virtual MidiResult disconnectSource(std::int32_t id) = 0;
};

// Makes a client. On failure answers null and sets `status` to the platform's status code.
using MidiClientFactory = std::function<std::unique_ptr<MidiClient>(
    const std::string& clientName, const std::string& inputPortName, NotificationHandler notifications, int& status)>;

}  // namespace vexel::midi
