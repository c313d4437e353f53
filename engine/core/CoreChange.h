// CoreChange: the record of one change an event-driven operation applied to the core's store.
// Every such operation appends its changes, in order, to a list; the list is what is presented
// (SnapshotValue never is) and what the undo history records (SnapshotsWrite never is).
#pragma once

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace hzx_core {

struct ValuePair {
  double oldValue = 0.0;
  double newValue = 0.0;
};

namespace change {

// A number parameter's value changed.
struct NumberValue {
  std::uint16_t id = 0;
  double oldValue = 0.0;
  double newValue = 0.0;
};

// A value and all four of its slot values were written together (pairs for slots 0 to 3).
struct NumberValueAndSnapshots {
  std::uint16_t id = 0;
  double oldValue = 0.0;
  double newValue = 0.0;
  std::array<ValuePair, 4> slots{};
};

// One slot value of one parameter changed.
struct SnapshotValue {
  std::uint8_t slot = 0;
  std::uint16_t id = 0;
  double oldValue = 0.0;
  double newValue = 0.0;
};

// The pad moved.
struct SnapshotsPosition {
  double oldX = 0.0;
  double newX = 0.0;
  double oldY = 0.0;
  double newY = 0.0;
};

// The snapshot status byte changed (0 off, other on).
struct SnapshotsStatus {
  std::uint8_t oldStatus = 0;
  std::uint8_t newStatus = 0;
};

// A slot was written by a save: automatic for a slot filled by the first save's random variation.
struct SnapshotsWrite {
  std::uint8_t slot = 0;
  bool automatic = false;
};

}  // namespace change

using CoreChange = std::variant<change::NumberValue, change::NumberValueAndSnapshots, change::SnapshotValue,
                                change::SnapshotsPosition, change::SnapshotsStatus, change::SnapshotsWrite>;
using CoreChanges = std::vector<CoreChange>;

// Two values differ when they compare unequal or either is NaN; writing an equal value is no change.
inline bool differs(double a, double b) { return !(a == b); }

}  // namespace hzx_core
