// The stored form of one mapping: its input, its address and the transform chain that turns the
// input's message into the message the address accepts. Owned by the mapping store; the
// threshold state changes in place as messages arrive (render queue only).
#pragma once

#include "engine/remote/MessageData.h"
#include "engine/remote/Output.h"

#include <vector>

namespace hzx::rc {

struct MappingRuntime {
  std::vector<Transform> transforms;
  std::uint16_t address = 0;
  InputHandler input;

  // The canonical chain for an output form, with the range's ends each brought into 0 to 1 on
  // its own (not a number -> 1; an inverted range stays inverted):
  //   number fed by control change / pitch bend   [NumberRange]
  //   number fed by a note                        [GateToNumberSimple, NumberRange]
  //   gate fed by a note                          []
  //   gate fed by control change / pitch bend     [NumberToGateThreshold 0.5]
  static MappingRuntime from(const MappingAddressed& mapping);

  // The message this mapping sends for `message`, or none when the message does not drive it.
  std::optional<HZXRCMessage> handle(const MessageData& message);

  std::optional<Output> output() const { return Output::from_runtime(input, transforms); }
};

// The input stage alone: the message an input produces for `message`, or none when it does not
// match (another kind, channel, controller or note; every clock message).
std::optional<HZXRCMessage> inputMessage(const InputHandler& input, const MessageData& message);

}  // namespace hzx::rc
