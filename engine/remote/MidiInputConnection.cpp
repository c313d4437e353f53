/*
 * Keeps one parser for each connected MIDI source and routes the client's packets to it. The
 * parser table doubles as the record of what is connected: adding fills it only after the client
 * accepts the source, and removing or destroying empties it. Client results are translated into
 * this module's own errors, with no error meaning success.
 */
#include "engine/remote/MidiInputConnection.h"

namespace hzx::rc {

std::string BackendConnectionError::text() const {
  switch (kind) {
    case Kind::Status: return "CoreMidi OSStatus " + std::to_string(status);
    case Kind::NoSuchSource: return "No MIDI source with id " + std::to_string(id);
    case Kind::NoClient: return "The MIDI client no longer exists";
  }
  return {};
}

MidiInputConnection::MidiInputConnection(vexel::midi::MidiClient* client,
                                         std::shared_ptr<const MidiMessageHandler> handler)
    : client_(client), handler_(std::move(handler)) {}

MidiInputConnection::~MidiInputConnection() {
  // Without a client no source can have been added, so there is nothing to disconnect.
  if (client_ == nullptr) return;
  for (auto& [id, parser] : parsers_) client_->disconnectSource(id);
  parsers_.clear();
}

std::optional<BackendConnectionError> MidiInputConnection::errorOf(const vexel::midi::MidiResult& result,
                                                                   std::int32_t id) {
  switch (result.kind) {
    case vexel::midi::MidiResult::Kind::Ok: return std::nullopt;
    case vexel::midi::MidiResult::Kind::NoSuchSource:
      return BackendConnectionError{BackendConnectionError::Kind::NoSuchSource, 0, id};
    case vexel::midi::MidiResult::Kind::Failed:
      return BackendConnectionError{BackendConnectionError::Kind::Status, result.status, id};
  }
  return std::nullopt;
}

std::optional<BackendConnectionError> MidiInputConnection::add_source(std::int32_t id) {
  if (parsers_.count(id) != 0) return std::nullopt;
  if (client_ == nullptr) return BackendConnectionError{BackendConnectionError::Kind::NoClient, 0, id};
  // The parser starts in its ignore state, so bytes continuing a message begun before the
  // connection are dropped until the first status byte.
  auto parser = std::make_shared<MidiInputParser>(id, handler_);
  // The handler holds its own reference to the parser, so packets that arrive before the table
  // entry is made are still decoded.
  auto result = client_->connectSource(id, [parser](std::span<const std::uint8_t> bytes) { parser->read(bytes); });
  // A refused source leaves no table entry, so a later call for the same id tries again.
  if (auto error = errorOf(result, id)) return error;
  parsers_[id] = std::move(parser);
  return std::nullopt;
}

std::optional<BackendConnectionError> MidiInputConnection::remove_source(std::int32_t id) {
  auto found = parsers_.find(id);
  if (found == parsers_.end()) return std::nullopt;
  // Erased before the client is asked, so the id counts as unconnected even when disconnecting
  // fails, and adding it again starts a fresh parser.
  parsers_.erase(found);
  if (client_ == nullptr) return BackendConnectionError{BackendConnectionError::Kind::NoClient, 0, id};
  // The client's handler keeps the parser until the client has dropped it.
  return errorOf(client_->disconnectSource(id), id);
}

}  // namespace hzx::rc
