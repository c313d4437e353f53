// The parameter store of one core context: values, attributes, open drag gestures, snapshot slots
// and the pad, and the two-dimensional pairs, with the operations that events apply to them. Each
// operation appends the changes it made, in order, to a caller's list. Core thread only.
//
// Values are stored exactly as given: min and max never clamp them (only the random variation of
// the first snapshot save uses them). Unknown ids are never errors: reads give 0.0, writes create.
#pragma once

#include "engine/core/CoreChange.h"
#include "engine/core/Pcg64Mcg.h"
#include "engine/core/SeededHash.h"
#include "engine/core/UndoHistory.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace hzx_core {

// Attributes of one number parameter; the record is made by the first attribute write.
struct NumberAttributes {
  double defaultValue = 0.0;
  double max = 1.0;
  double min = 0.0;
  double mutationProbability = 0.3;
};

// One open drag of one number parameter, from its first move to its end.
struct ActiveGesture {
  enum class Kind { ValueOnly, ValueAndSnapshots };
  Kind kind = Kind::ValueOnly;
  double startValue = 0.0;
  std::array<double, 4> startSnapshots{};  // slot values when it became ValueAndSnapshots
};

using SlotValues = std::array<double, 4>;

struct SnapshotState {
  std::optional<std::pair<double, double>> dragStart;  // pad position at the first move of a pad drag
  double padX = 0.0;
  double padY = 0.0;
  IdMap<SlotValues> values;  // slot values 0 to 3 per parameter
  IdSet parameters;          // the parameters that take part in the pad
  std::uint8_t status = 0;   // 0 off, any other value on; the core itself writes only 0 and 1
};

class CoreStore {
 public:
  // ---- silent accessors ----
  double value(std::uint16_t id) const;
  void setValue(std::uint16_t id, double v) { values_[id] = v; }
  NumberAttributes& attributesFor(std::uint16_t id);  // makes the record on first use
  const NumberAttributes* attributes(std::uint16_t id) const;
  double defaultValue(std::uint16_t id) const;
  void deleteNumber(std::uint16_t id);

  void createVec2(std::uint16_t vec2Id, std::uint16_t xId, std::uint16_t yId) { vec2s_[vec2Id] = {xId, yId}; }
  void deleteVec2(std::uint16_t vec2Id) { vec2s_.erase(vec2Id); }
  const std::pair<std::uint16_t, std::uint16_t>* vec2(std::uint16_t id) const;

  double snapshotValue(std::uint16_t id, std::uint8_t slot) const;  // 0.0 while snapshots are off
  const SlotValues* slotValues(std::uint16_t id) const;            // whatever the status; null when none
  void setSnapshotValue(std::uint16_t id, std::uint8_t slot, double v);
  std::uint8_t status() const { return snapshots_.status; }
  void setStatus(std::uint8_t status) { snapshots_.status = status; }
  bool snapshotsOn() const { return snapshots_.status != 0; }
  double padX() const { return snapshots_.padX; }
  double padY() const { return snapshots_.padY; }
  void setPad(double x, double y);

  const ActiveGesture* gesture(std::uint16_t id) const;
  bool isSnapshotParameter(std::uint16_t id) const { return snapshots_.parameters.count(id) != 0; }
  std::size_t snapshotParameterCount() const { return snapshots_.parameters.size(); }
  bool padDragOpen() const { return snapshots_.dragStart.has_value(); }

  // ---- values and gestures ----
  // Stores v; a NumberValue change when it differs from the old value.
  void plainSet(std::uint16_t id, double v, CoreChanges& out);
  // With snapshots on (withSlots), also writes v into all four slots and always reports
  // NumberValueAndSnapshots; otherwise a plain set.
  void set_value_and_all_snapshots(std::uint16_t id, double v, bool withSlots, CoreChanges& out);
  // Opens a ValueOnly gesture from the current value unless one is open.
  void update_only_value(std::uint16_t id);
  // A Command drag move: opens or upgrades the gesture, then set_value_and_all_snapshots.
  void set_value_and_all_snapshots_in_gesture(std::uint16_t id, double v, bool withSlots, CoreChanges& out);
  // Closes the gesture: the drag's undo source (start to current), or nothing without a gesture.
  void endGesture(std::uint16_t id, bool withSlots, CoreChanges& out);

  // ---- snapshots and the pad ----
  // Writes one slot value (making the entry); the (old, new) pair when it differed.
  std::optional<ValuePair> set_single(std::uint16_t id, std::uint8_t slot, double v);
  // Moves the pad and blends every snapshot parameter bilinearly; nothing while snapshots are off.
  void interpolate(double x, double y, CoreChanges& out);
  // Saves every snapshot parameter's value into `slot` (0 to 3); the first save also turns
  // snapshots on and fills the other slots with randomly varied copies drawn from `random`.
  void save_all_current_values_to_slot(std::uint8_t slot, random::Pcg64Mcg& random, CoreChanges& out);
  void padMove(double x, double y, CoreChanges& out);
  void padDragEnd(CoreChanges& out);

  // The value near `cur` that the first save stores in an automatic slot, for the draw r2 in [0, 1].
  static double randomVariation(double cur, double min, double max, double r2);

  // ---- undo ----
  void apply_core_change(const qrvn_undo::RestoreStep& step, CoreChanges& out);

 private:
  IdMap<ActiveGesture> gestures_;
  IdMap<double> values_;
  IdMap<NumberAttributes> attributes_;
  SnapshotState snapshots_;
  IdMap<std::pair<std::uint16_t, std::uint16_t>> vec2s_;
};

}  // namespace hzx_core
