/*
 * Keeps all groups in one vector split by position_: groups below it can be undone, groups from it
 * onward can be redone. Registering converts changes into records and replaces the redo part. Undo
 * and redo only move the position and list the values for the caller to apply. A count of records
 * per parameter lets forgetParameter skip the scan when nothing names the id, so code that adds or
 * removes records has to keep the counts in step.
 */
#include "engine/core/UndoHistory.h"

#include <algorithm>
#include <type_traits>

namespace qrvn_undo {

namespace {

// Null for position and status records, which belong to no single parameter and so survive
// forgetParameter.
const std::uint16_t* parameterOf(const UndoRecord& record) {
  if (const auto* number = std::get_if<record::NumberValue>(&record)) return &number->id;
  if (const auto* slot = std::get_if<record::SnapshotValue>(&record)) return &slot->id;
  return nullptr;
}

struct AppendRecords {
  UndoGroup& group;
  void operator()(const hzx_core::change::NumberValue& c) const { group.emplace_back(c); }
  // One change becomes five records: the number first, then slots 0 to 3, each restored by its own
  // step.
  void operator()(const hzx_core::change::NumberValueAndSnapshots& c) const {
    group.emplace_back(record::NumberValue{c.id, c.oldValue, c.newValue});
    for (std::uint8_t slot = 0; slot < 4; ++slot) {
      group.emplace_back(record::SnapshotValue{slot, c.id, c.slots[slot].oldValue, c.slots[slot].newValue});
    }
  }
  void operator()(const hzx_core::change::SnapshotValue& c) const { group.emplace_back(c); }
  void operator()(const hzx_core::change::SnapshotsPosition& c) const { group.emplace_back(c); }
  void operator()(const hzx_core::change::SnapshotsStatus& c) const { group.emplace_back(c); }
  // Leaves no record, so changes of this kind alone produce an empty group.
  void operator()(const hzx_core::change::SnapshotsWrite&) const {}
};

RestoreStep restoreStep(const UndoRecord& r, bool useOld) {
  return std::visit(
      [useOld](const auto& rec) -> RestoreStep {
        using T = std::decay_t<decltype(rec)>;
        if constexpr (std::is_same_v<T, record::NumberValue>) {
          return restore::NumberValue{rec.id, useOld ? rec.oldValue : rec.newValue};
        } else if constexpr (std::is_same_v<T, record::SnapshotValue>) {
          return restore::SnapshotValue{rec.slot, rec.id, useOld ? rec.oldValue : rec.newValue};
        } else if constexpr (std::is_same_v<T, record::SnapshotsPosition>) {
          return useOld ? restore::SnapshotsPosition{rec.oldX, rec.oldY} : restore::SnapshotsPosition{rec.newX, rec.newY};
        } else {
          return restore::SnapshotsStatus{useOld ? rec.oldStatus : rec.newStatus};
        }
      },
      r);
}

}  // namespace

// Only the sign of delta matters. An entry is erased when it reaches zero, so an id present in the
// map has at least one record.
void UndoHistory::countRecords(const UndoGroup& group, int delta) {
  for (const UndoRecord& r : group) {
    const std::uint16_t* id = parameterOf(r);
    if (id == nullptr) continue;
    if (delta > 0) {
      ++recordsPerId_[*id];
      continue;
    }
    auto found = recordsPerId_.find(*id);
    if (found != recordsPerId_.end() && --found->second == 0) {
      recordsPerId_.erase(found);
    }
  }
}

void UndoHistory::registerGroup(const hzx_core::CoreChanges& changes) {
  // The counts are lowered while the dropped records still exist. With 5 groups and position 3,
  // groups 3 and 4 go, the new one lands at index 3 and the position becomes 4.
  for (std::size_t i = position_; i < groups_.size(); ++i) {
    countRecords(groups_[i], -1);
  }
  groups_.resize(position_);
  UndoGroup group;
  group.reserve(changes.size());
  for (const hzx_core::CoreChange& c : changes) {
    std::visit(AppendRecords{group}, c);
  }
  countRecords(group, +1);
  groups_.push_back(std::move(group));
  position_ = groups_.size();
}

bool UndoHistory::undo(RestoreSteps& steps) {
  steps.clear();
  if (position_ == 0) {
    return false;
  }
  // The position is one past the last applied group, so undo decrements before reading, whereas
  // redo reads and then increments. An empty group still returns true, with no steps.
  --position_;
  for (const UndoRecord& r : groups_[position_]) {
    steps.push_back(restoreStep(r, true));
  }
  return true;
}

bool UndoHistory::redo(RestoreSteps& steps) {
  steps.clear();
  if (position_ == groups_.size()) {
    return false;
  }
  for (const UndoRecord& r : groups_[position_]) {
    steps.push_back(restoreStep(r, false));
  }
  ++position_;
  return true;
}

void UndoHistory::clear() {
  groups_.clear();
  position_ = 0;
  recordsPerId_.clear();
}

void UndoHistory::forgetParameter(std::uint16_t id) {
  const auto found = recordsPerId_.find(id);
  if (found == recordsPerId_.end()) {
    return;
  }
  recordsPerId_.erase(found);
  // Redoable groups are scanned too, and emptied groups keep their place so that position_ stays
  // correct.
  for (UndoGroup& group : groups_) {
    std::erase_if(group, [id](const UndoRecord& r) {
      const std::uint16_t* named = parameterOf(r);
      return named != nullptr && *named == id;
    });
  }
}

}  // namespace qrvn_undo
