/*
 * Builds the transform chain of a mapping and runs MIDI messages through it. A message first meets
 * the input stage, which filters on channel, kind and number and yields a gate or a number. That
 * result then passes through the transforms in order, and a stage that yields nothing ends the
 * run. Transforms are applied in place, so state they hold carries over to the next message.
 */
#include "engine/remote/MappingRuntime.h"

#include <algorithm>
#include <cmath>

namespace hzx::rc {
namespace {

constexpr double kDefaultThreshold = 0.5;

double rangeEnd(double value) {
  if (std::isnan(value)) return 1.0;
  return clampUnit(value);
}

}  // namespace

MappingRuntime MappingRuntime::from(const MappingAddressed& mapping) {
  const Output& output = mapping.output;
  MappingRuntime runtime;
  runtime.address = mapping.address;
  runtime.input = output.input;
  if (output.output == MessageKind::Number) {
    if (!output.input.isNumberInput()) runtime.transforms.push_back(Transform::gateToNumberSimple());
    runtime.transforms.push_back(Transform::numberRange(rangeEnd(output.min_value), rangeEnd(output.max_value)));
  } else if (output.input.isNumberInput()) {
    // The case left over, a gate fed by a note, keeps an empty chain because the input stage
    // already yields a gate.
    runtime.transforms.push_back(Transform::numberToGateThreshold(kDefaultThreshold));
  }
  return runtime;
}

std::optional<HZXRCMessage> inputMessage(const InputHandler& input, const MessageData& message) {
  if (message.channel != input.channel) return std::nullopt;
  switch (input.kind) {
    case InputHandler::Kind::ControlChange:
      if (message.kind != MessageData::Kind::ControlChange || message.data1 != input.number) return std::nullopt;
      // Full scale gives exactly 1.0; 64 gives about 0.504 and 63 about 0.496.
      return numberMessage(message.value / 127.0);
    case InputHandler::Kind::NoteToGate:
      if (message.data1 != input.number) return std::nullopt;
      if (message.kind == MessageData::Kind::NoteOn) return gateMessage(true);
      if (message.kind == MessageData::Kind::NoteOff) return gateMessage(false);
      return std::nullopt;
    case InputHandler::Kind::PitchBend:
      if (message.kind != MessageData::Kind::PitchBend) return std::nullopt;
      // The centre, 8192, gives about 0.50003; the cap holds values above 14 bits at 1.0.
      return numberMessage(std::min(message.value / 16383.0, 1.0));
  }
  return std::nullopt;
}

std::optional<HZXRCMessage> MappingRuntime::handle(const MessageData& message) {
  if (message.kind == MessageData::Kind::Clock) return std::nullopt;
  std::optional<HZXRCMessage> current = inputMessage(input, message);
  for (Transform& transform : transforms) {
    // Tested before each dereference; an empty result from the last transform leaves through the
    // final return.
    if (!current) return std::nullopt;
    current = transform.apply(*current);
  }
  return current;
}

}  // namespace hzx::rc
