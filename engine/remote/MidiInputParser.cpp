/*
 * A byte-driven state machine that decodes one source's MIDI stream. Status bytes set the kind and
 * channel, data bytes are then taken in pairs, and finished messages collect in a list that is
 * delivered once the whole packet is decoded. State outlives the packet, so a message split
 * between two packets still completes.
 */
#include "engine/remote/MidiInputParser.h"

namespace hzx::rc {

MidiInputParser::MidiInputParser(std::int32_t sourceId, std::shared_ptr<const MidiMessageHandler> handler)
    : source_id_(sourceId), handler_(std::move(handler)) {
  decoded_.reserve(64);
}

void MidiInputParser::read(std::span<const std::uint8_t> bytes) {
  feed(bytes);
  // Without a handler the messages are still decoded and then discarded below, so the list does
  // not grow from packet to packet.
  if (handler_ && *handler_) {
    for (const MessageData& message : decoded_) (*handler_)(source_id_, message);
  }
  decoded_.clear();
}

void MidiInputParser::feed(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) feedByte(byte);
}

void MidiInputParser::feedByte(std::uint8_t byte) {
  // Handled before the state is looked at, because a clock may fall inside another message: 90 3C
  // F8 64 (hex) gives a clock, then note on 60 with velocity 100.
  if (byte == 0xF8) {
    decoded_.push_back(MessageData::clock());
    return;
  }
  if (byte >= 0xF9) return;

  if (byte >= 0x80) {
    const std::uint8_t channel = byte & 0x0F;
    switch (byte & 0xF0) {
      case 0x80: running_kind_ = MessageData::Kind::NoteOff; break;
      case 0x90: running_kind_ = MessageData::Kind::NoteOn; break;
      case 0xB0: running_kind_ = MessageData::Kind::ControlChange; break;
      case 0xE0: running_kind_ = MessageData::Kind::PitchBend; break;
      default:  // poly pressure, program change, channel pressure, system common and SysEx
        state_ = State::Ignore;
        return;
    }
    running_channel_ = channel;
    // A data byte still waiting for its partner is abandoned when a new status byte arrives.
    state_ = State::ExpectFirst;
    return;
  }

  switch (state_) {
    case State::Ignore:
      return;
    case State::ExpectFirst:
      data1_ = byte;
      state_ = State::ExpectSecond;
      return;
    case State::ExpectSecond:
      break;
  }
  // Set before the message is built so that the next pair needs no status byte of its own.
  state_ = State::ExpectFirst;
  const std::uint8_t data2 = byte;
  switch (running_kind_) {
    case MessageData::Kind::ControlChange:
      decoded_.push_back(MessageData::controlChange(running_channel_, data1_, data2));
      return;
    case MessageData::Kind::NoteOn:
      if (data2 == 0) {
        decoded_.push_back(MessageData::noteOff(running_channel_, data1_, 0));
      } else {
        decoded_.push_back(MessageData::noteOn(running_channel_, data1_, data2));
      }
      return;
    case MessageData::Kind::NoteOff:
      decoded_.push_back(MessageData::noteOff(running_channel_, data1_, data2));
      return;
    case MessageData::Kind::PitchBend:
      // The low seven bits come first: data bytes 0 and 64 give 8192, and 127 and 127 give 16383.
      decoded_.push_back(MessageData::pitchBend(running_channel_, static_cast<std::uint16_t>(data2 * 128 + data1_)));
      return;
    case MessageData::Kind::Clock:
      return;
  }
}

}  // namespace hzx::rc
