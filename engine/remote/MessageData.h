// One decoded MIDI channel or clock message, as the MIDI input hands it to the engine. A small
// value passed by copy; made on the MIDI thread, consumed on the render queue.
#pragma once

#include <cstdint>

namespace hzx::rc {

// Kind numbers are those of the engine's message table:
//   0 clock           no fields
//   1 control change  channel 0..15, data1 = controller 0..127, value = value 0..127
//   2 note on         channel, data1 = note 0..127, value = velocity 1..127
//   3 note off        channel, data1 = note, value = velocity 0..127
//   4 pitch bend      channel, value = 0..16383 (14 bits, 8192 is the centre)
// A note on with velocity 0 is never made: the decoder turns it into a note off.
struct MessageData {
  enum class Kind : std::uint8_t { Clock = 0, ControlChange = 1, NoteOn = 2, NoteOff = 3, PitchBend = 4 };

  Kind kind = Kind::Clock;
  std::uint8_t channel = 0;
  std::uint8_t data1 = 0;   // controller or note
  std::uint16_t value = 0;  // control value, velocity or pitch-bend value

  static MessageData clock() { return {}; }
  static MessageData controlChange(std::uint8_t channel, std::uint8_t controller, std::uint8_t value) {
    return {Kind::ControlChange, channel, controller, value};
  }
  static MessageData noteOn(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity) {
    return {Kind::NoteOn, channel, note, velocity};
  }
  static MessageData noteOff(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity) {
    return {Kind::NoteOff, channel, note, velocity};
  }
  static MessageData pitchBend(std::uint8_t channel, std::uint16_t value) {
    return {Kind::PitchBend, channel, 0, value};
  }

  friend bool operator==(const MessageData&, const MessageData&) = default;
};

}  // namespace hzx::rc
