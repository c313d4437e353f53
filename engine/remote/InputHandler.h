// The input of a mapping: which MIDI message feeds it. Kind numbers are those of the flat
// interface and the default-mapping event; channels are 0-based (0 to 15).
#pragma once

#include <cstdint>

namespace hzx::rc {

//   kind 0 ControlChange  channel, number = controller   produces Number
//   kind 1 NoteToGate     channel, number = note         produces Gate
//   kind 2 PitchBend      channel (number unused, 0)     produces Number
struct InputHandler {
  enum class Kind : std::uint8_t { ControlChange = 0, NoteToGate = 1, PitchBend = 2 };

  Kind kind = Kind::ControlChange;
  std::uint8_t channel = 0;
  std::uint8_t number = 0;

  static InputHandler controlChange(std::uint8_t channel, std::uint8_t controller) {
    return {Kind::ControlChange, channel, controller};
  }
  static InputHandler noteToGate(std::uint8_t channel, std::uint8_t note) { return {Kind::NoteToGate, channel, note}; }
  static InputHandler pitchBend(std::uint8_t channel) { return {Kind::PitchBend, channel, 0}; }

  // Control change and pitch bend feed a number; a note feeds a gate.
  bool isNumberInput() const { return kind != Kind::NoteToGate; }

  friend bool operator==(const InputHandler&, const InputHandler&) = default;
};

}  // namespace hzx::rc
