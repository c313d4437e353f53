// The output form of a mapping: the canonical description exchanged in configuration events, the
// mapping JSON's reader and persistence. It names the kind of output it drives, the input that
// feeds it and, for a number output, the range; no other transform parameter (a gate fed by a
// number always uses the threshold 0.5 at run time).
#pragma once

#include "engine/remote/HZXRCMessage.h"
#include "engine/remote/InputHandler.h"
#include "engine/remote/Transform.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace hzx::rc {

//   gate output    fed by a note, or by a control change / pitch bend through a threshold
//   number output  fed by a control change / pitch bend, or by a note through gate-to-number,
//                  with the range min_value .. max_value (ignored for a gate output)
struct Output {
  MessageKind output = MessageKind::Number;
  InputHandler input;
  double min_value = 0.0;
  double max_value = 1.0;

  static Output gate(InputHandler input) { return {MessageKind::Gate, input, 0.0, 1.0}; }
  static Output number(InputHandler input, double min_value, double max_value) {
    return {MessageKind::Number, input, min_value, max_value};
  }

  // Reads the output form back from a transform chain; only the first and the last transform are
  // looked at. None when no output form accepts the pair.
  static std::optional<Output> from_runtime(const InputHandler& input, std::span<const Transform> transforms);

  // Whether an address with these capabilities can take this output.
  bool fits(std::uint8_t capabilities) const { return static_cast<std::uint8_t>(output) == capabilities; }

  friend bool operator==(const Output&, const Output&) = default;
};

// An output form and the address it drives: what the add event carries and the store hands back.
struct MappingAddressed {
  Output output;
  std::uint16_t address = 0;

  friend bool operator==(const MappingAddressed&, const MappingAddressed&) = default;
};

// An output form named by its control path instead of an address: the load event, the mappings
// waiting for their path and the list handed to the save callback.
struct PathMapping {
  std::string path;
  Output output;

  friend bool operator==(const PathMapping&, const PathMapping&) = default;
};

}  // namespace hzx::rc
