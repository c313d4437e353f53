// Decodes the raw MIDI bytes of one source into messages and hands them to the message handler.
// One parser per connected source, so running status never crosses sources. Runs on the MIDI
// input thread; touches only its own state and allocates only when its reused list must grow.
#pragma once

#include "engine/remote/MessageData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace hzx::rc {

// (source id, message); the system's handler posts the message into the MIDI message mailbox.
using MidiMessageHandler = std::function<void(std::int32_t sourceId, const MessageData& message)>;

// Byte rules:
//   0xF8         timing clock: a clock message; running status and state unchanged
//   0xF9..0xFF   other real-time bytes: ignored
//   0x8n 0x9n 0xBn 0xEn   note off, note on, control change, pitch bend on channel n: running
//                status becomes (kind, n), the next data byte is the first of a message
//   0xAn 0xCn 0xDn 0xF0..0xF7   every data byte up to the next status byte is dropped (so a
//                system-exclusive block of any length, also split across packets, is skipped)
//   0x00..0x7F   data: first byte stored, second byte completes a message; further pairs make
//                further messages of the same kind and channel (running status)
// A note on with velocity 0 becomes a note off; pitch bend value = data2 * 128 + data1.
// A new parser drops data bytes until its first status byte.
class MidiInputParser {
 public:
  MidiInputParser(std::int32_t sourceId, std::shared_ptr<const MidiMessageHandler> handler);

  // One packet list: feeds every byte in order, then hands each decoded message to the handler
  // with the source id and empties the list.
  void read(std::span<const std::uint8_t> bytes);

  // Feeds bytes, appending decoded messages to the parser's own list (no handler call).
  void feed(std::span<const std::uint8_t> bytes);
  const std::vector<MessageData>& decoded() const { return decoded_; }
  void clearDecoded() { decoded_.clear(); }

  std::int32_t sourceId() const { return source_id_; }

 private:
  enum class State : std::uint8_t { Ignore, ExpectFirst, ExpectSecond };

  void feedByte(std::uint8_t byte);

  std::vector<MessageData> decoded_;
  MessageData::Kind running_kind_ = MessageData::Kind::ControlChange;
  std::uint8_t running_channel_ = 0;
  State state_ = State::Ignore;
  std::uint8_t data1_ = 0;
  std::int32_t source_id_;
  std::shared_ptr<const MidiMessageHandler> handler_;
};

}  // namespace hzx::rc
