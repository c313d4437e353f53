/*
 * Applies one transform step to a message; a message of the wrong kind yields none.
 */
#include "engine/remote/Transform.h"

#include <cmath>

namespace hzx::rc {

double clampUnit(double value) {
  if (value > 1.0) return 1.0;
  if (value < 0.0) return 0.0;
  return value;
}

std::optional<HZXRCMessage> Transform::apply(const HZXRCMessage& message) {
  switch (tag) {
    case Tag::GateToNumberSimple:
      if (!isGate(message)) return std::nullopt;
      return numberMessage(message.value.gate ? 1.0 : 0.0);
    case Tag::NumberToGateThreshold: {
      if (!isNumber(message)) return std::nullopt;
      const double value = message.value.number;
      // Comparisons with NaN are false, so a NaN on either side gives the gate off.
      const bool gate = value >= threshold;
      const LastGate now = gate ? LastGate::On : LastGate::Off;
      // The state starts as None, so the first number always emits a gate, even off. With
      // threshold 0.5, the values 0.2, 0.6, 0.9 give off, on, nothing.
      if (last_gate == now) return std::nullopt;
      last_gate = now;
      return gateMessage(gate);
    }
    case Tag::NumberRange:
      if (!isNumber(message)) return std::nullopt;
      // A reversed range inverts the control: min 1, max 0 and input 0.25 give 0.75.
      return numberMessage(clampUnit(min_value + (max_value - min_value) * message.value.number));
  }
  return std::nullopt;
}

}  // namespace hzx::rc
