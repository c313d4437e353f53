// Connects allowed MIDI sources to the client's input port, each with a parser of its own, and
// disconnects them again. Owned by the system's MIDI resources; add_source and remove_source run
// on the thread that runs the system, the parsers on the MIDI thread.
#pragma once

#include "engine/remote/MidiInputParser.h"
#include "platform/alsa/MidiClient.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

namespace hzx::rc {

// Why connecting or disconnecting a source failed.
struct BackendConnectionError {
  enum class Kind : std::uint8_t { Status, NoSuchSource, NoClient };
  Kind kind = Kind::Status;
  int status = 0;          // Status
  std::int32_t id = 0;     // NoSuchSource

  // "CoreMidi OSStatus <status>" for a refused platform call.
  std::string text() const;
};

class BackendInputConnection {
 public:
  virtual ~BackendInputConnection() = default;
  virtual std::optional<BackendConnectionError> add_source(std::int32_t id) = 0;
  virtual std::optional<BackendConnectionError> remove_source(std::int32_t id) = 0;
};

class MidiInputConnection : public BackendInputConnection {
 public:
  // `client` must outlive the connection.
  MidiInputConnection(vexel::midi::MidiClient* client, std::shared_ptr<const MidiMessageHandler> handler);
  // Disconnects every remaining source before its parser goes.
  ~MidiInputConnection() override;

  // Already connected: success, nothing changes.
  std::optional<BackendConnectionError> add_source(std::int32_t id) override;
  // Not connected: success, nothing changes. Otherwise the parser goes in every case.
  std::optional<BackendConnectionError> remove_source(std::int32_t id) override;

  bool connected(std::int32_t id) const { return parsers_.count(id) != 0; }

 private:
  static std::optional<BackendConnectionError> errorOf(const vexel::midi::MidiResult& result, std::int32_t id);

  vexel::midi::MidiClient* client_;
  std::shared_ptr<const MidiMessageHandler> handler_;
  // Shared with the handler given to the client, so that a packet the client is still delivering
  // after remove_source finds its parser alive.
  std::unordered_map<std::int32_t, std::shared_ptr<MidiInputParser>> parsers_;
};

}  // namespace hzx::rc
