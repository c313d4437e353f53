// One step of a mapping's transform chain, turning the input's message into the message its
// address accepts. The threshold's last emitted gate is run-time state of a stored mapping; it is
// never written to any format.
#pragma once

#include "engine/remote/HZXRCMessage.h"

#include <cstdint>
#include <optional>

namespace hzx::rc {

//   tag 0 GateToNumberSimple     Gate(true) -> Number(1), Gate(false) -> Number(0)
//   tag 1 NumberToGateThreshold  Number v -> Gate(v >= threshold), emitted only when it changes
//   tag 2 NumberRange            Number v -> Number(min + (max - min) * v), kept within 0 to 1
struct Transform {
  enum class Tag : std::uint8_t { GateToNumberSimple = 0, NumberToGateThreshold = 1, NumberRange = 2 };
  enum class LastGate : std::uint8_t { None, Off, On };

  Tag tag = Tag::GateToNumberSimple;
  double threshold = 0.0;  // NumberToGateThreshold
  double min_value = 0.0;  // NumberRange
  double max_value = 1.0;  // NumberRange
  LastGate last_gate = LastGate::None;

  static Transform gateToNumberSimple() { return {}; }
  static Transform numberToGateThreshold(double threshold) {
    Transform transform;
    transform.tag = Tag::NumberToGateThreshold;
    transform.threshold = threshold;
    return transform;
  }
  static Transform numberRange(double min_value, double max_value) {
    Transform transform;
    transform.tag = Tag::NumberRange;
    transform.min_value = min_value;
    transform.max_value = max_value;
    return transform;
  }

  // The message this step passes on, or none when the mapping is left out for this message
  // (a message of the wrong kind, or a threshold whose gate did not change). Updates the
  // threshold's state in place.
  std::optional<HZXRCMessage> apply(const HZXRCMessage& message);
};

// Brings a value into 0 to 1: above 1 -> 1, below 0 -> 0.
double clampUnit(double value);

}  // namespace hzx::rc
