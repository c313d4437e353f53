// The parameter core's own undo history: one group of records per edit made through the core (a
// finished drag, a UI reset, a finished pad drag, a UI snapshot save), and the position that
// separates applied groups from redoable ones. Only the core's update touches it.
//
// Every registered group matches exactly one step on the application's undo stack, so groups are
// never merged or dropped except by a new registration (the redo tail) or a clear. Records of a
// parameter deleted since are removed (the group itself stays), so that undo never writes into
// whatever parameter later holds the recycled id.
#pragma once

#include "engine/core/CoreChange.h"
#include "engine/core/SeededHash.h"

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

namespace qrvn_undo {

namespace record {
using NumberValue = hzx_core::change::NumberValue;
using SnapshotValue = hzx_core::change::SnapshotValue;
using SnapshotsPosition = hzx_core::change::SnapshotsPosition;
using SnapshotsStatus = hzx_core::change::SnapshotsStatus;
}  // namespace record

using UndoRecord = std::variant<record::NumberValue, record::SnapshotValue, record::SnapshotsPosition,
                                record::SnapshotsStatus>;
using UndoGroup = std::vector<UndoRecord>;

// What undo or redo applies for one record: the old values (undo) or the new ones (redo).
namespace restore {
struct NumberValue {
  std::uint16_t id = 0;
  double value = 0.0;
};
struct SnapshotValue {
  std::uint8_t slot = 0;
  std::uint16_t id = 0;
  double value = 0.0;
};
struct SnapshotsPosition {
  double x = 0.0;
  double y = 0.0;
};
struct SnapshotsStatus {
  std::uint8_t status = 0;
};
}  // namespace restore

using RestoreStep = std::variant<restore::NumberValue, restore::SnapshotValue, restore::SnapshotsPosition,
                                 restore::SnapshotsStatus>;
using RestoreSteps = std::vector<RestoreStep>;

class UndoHistory {
 public:
  // Drops the redo tail and appends the group converted from `changes` (even an empty group).
  void registerGroup(const hzx_core::CoreChanges& changes);

  // Steps back: fills `steps` with the old values of the group, in record order. False at the start.
  bool undo(RestoreSteps& steps);
  // Steps forward: fills `steps` with the new values of the group, in record order. False at the end.
  bool redo(RestoreSteps& steps);
  // Back to the initial state: no groups, position 0.
  void clear();

  // Removes every record naming the number parameter `id`.
  void forgetParameter(std::uint16_t id);

  std::size_t groupCount() const { return groups_.size(); }
  std::size_t position() const { return position_; }
  const std::vector<UndoGroup>& groups() const { return groups_; }

 private:
  void countRecords(const UndoGroup& group, int delta);

  std::vector<UndoGroup> groups_;
  std::size_t position_ = 0;
  hzx_core::IdMap<std::size_t> recordsPerId_;  // how many records name each parameter id
};

}  // namespace qrvn_undo
