/*
 * Holds the state of one core and carries out the value, gesture and restore operations on it. A
 * drag opens a gesture that remembers where it began, its moves write through plainSet or
 * set_value_and_all_snapshots, and endGesture folds them into one start-to-current change. That
 * closing change writes nothing, because the moves already stored the value. apply_core_change
 * plays a restore step back through the same kind of writes, without opening gestures.
 */
#include "engine/core/CoreStore.h"

namespace hzx_core {

namespace {

// Searches instead of indexing, so looking at the slots of a parameter that has none does not
// create an entry for it.
SlotValues slotsOrZeros(const IdMap<SlotValues>& values, std::uint16_t id) {
  const auto found = values.find(id);
  return found == values.end() ? SlotValues{} : found->second;
}

}  // namespace

double CoreStore::value(std::uint16_t id) const {
  const auto found = values_.find(id);
  return found == values_.end() ? 0.0 : found->second;
}

NumberAttributes& CoreStore::attributesFor(std::uint16_t id) { return attributes_[id]; }

const NumberAttributes* CoreStore::attributes(std::uint16_t id) const {
  const auto found = attributes_.find(id);
  return found == attributes_.end() ? nullptr : &found->second;
}

double CoreStore::defaultValue(std::uint16_t id) const {
  const NumberAttributes* a = attributes(id);
  return a == nullptr ? 0.0 : a->defaultValue;
}

// Reports nothing, and an open drag simply disappears: a later endGesture for the id finds no
// gesture and returns. The id must also leave the parameters set, or the next save would visit it
// and recreate its slots from the value 0.0.
void CoreStore::deleteNumber(std::uint16_t id) {
  gestures_.erase(id);
  attributes_.erase(id);
  values_.erase(id);
  snapshots_.values.erase(id);
  snapshots_.parameters.erase(id);
}

const std::pair<std::uint16_t, std::uint16_t>* CoreStore::vec2(std::uint16_t id) const {
  const auto found = vec2s_.find(id);
  return found == vec2s_.end() ? nullptr : &found->second;
}

double CoreStore::snapshotValue(std::uint16_t id, std::uint8_t slot) const {
  if (!snapshotsOn()) {
    return 0.0;
  }
  const auto found = snapshots_.values.find(id);
  return found == snapshots_.values.end() ? 0.0 : found->second[slot];
}

const SlotValues* CoreStore::slotValues(std::uint16_t id) const {
  const auto found = snapshots_.values.find(id);
  return found == snapshots_.values.end() ? nullptr : &found->second;
}

void CoreStore::setSnapshotValue(std::uint16_t id, std::uint8_t slot, double v) {
  snapshots_.parameters.insert(id);
  snapshots_.values[id][slot] = v;  // a new entry starts as four zeros
}

void CoreStore::setPad(double x, double y) {
  snapshots_.padX = x;
  snapshots_.padY = y;
}

const ActiveGesture* CoreStore::gesture(std::uint16_t id) const {
  const auto found = gestures_.find(id);
  return found == gestures_.end() ? nullptr : &found->second;
}

void CoreStore::plainSet(std::uint16_t id, double v, CoreChanges& out) {
  // The old value is copied out before the write because the reference points into the map. The
  // new value is stored even when differs finds no change; only the report is skipped.
  double& stored = values_[id];  // 0.0 when new
  const double old = stored;
  stored = v;
  if (differs(old, v)) {
    out.emplace_back(change::NumberValue{id, old, v});
  }
}

void CoreStore::set_value_and_all_snapshots(std::uint16_t id, double v, bool withSlots, CoreChanges& out) {
  if (!withSlots) {
    plainSet(id, v, out);
    return;
  }
  double& stored = values_[id];
  change::NumberValueAndSnapshots c;
  c.id = id;
  c.oldValue = stored;
  c.newValue = v;
  stored = v;
  // This may create the slot entry, but it does not add the id to the parameters set, so the write
  // alone does not make the parameter follow the pad.
  SlotValues& slots = snapshots_.values[id];
  for (std::size_t slot = 0; slot < 4; ++slot) {
    const double old = slots[slot];
    if (differs(old, v)) {
      slots[slot] = v;
      c.slots[slot] = {old, v};
    } else {
      // An unchanged slot still gets a filled pair. With slots 0.5, 0.2, 0.5, 0.5 and v = 0.5, the
      // second pair is (0.2, 0.5) and the others are (0.5, 0.5).
      c.slots[slot] = {v, v};
    }
  }
  out.emplace_back(c);
}

void CoreStore::update_only_value(std::uint16_t id) {
  // An open gesture keeps its first start value; replacing it on each move would shrink the undo
  // of a drag to its last move.
  if (gestures_.count(id) != 0) {
    return;
  }
  gestures_.emplace(id, ActiveGesture{ActiveGesture::Kind::ValueOnly, value(id), {}});
}

void CoreStore::set_value_and_all_snapshots_in_gesture(std::uint16_t id, double v, bool withSlots, CoreChanges& out) {
  // Value and slots are read before the write at the end, which would otherwise make the gesture's
  // start equal to v.
  const double current = value(id);
  const SlotValues currentSlots = withSlots ? slotsOrZeros(snapshots_.values, id) : SlotValues{};
  auto found = gestures_.find(id);
  if (found == gestures_.end()) {
    const auto kind = withSlots ? ActiveGesture::Kind::ValueAndSnapshots : ActiveGesture::Kind::ValueOnly;
    // Command was pressed, or snapshots came on, in mid-drag. Only the slots get a new start.
    // Dragging from 0.2 to 0.4 without Command and then to 0.6 with it keeps 0.2 as the start
    // value, while the start slots are those found just before the write of 0.6.
    gestures_.emplace(id, ActiveGesture{kind, current, currentSlots});
  } else if (found->second.kind == ActiveGesture::Kind::ValueOnly && withSlots) {
    found->second.kind = ActiveGesture::Kind::ValueAndSnapshots;
    found->second.startSnapshots = currentSlots;
  }
  set_value_and_all_snapshots(id, v, withSlots, out);
}

void CoreStore::endGesture(std::uint16_t id, bool withSlots, CoreChanges& out) {
  const double current = value(id);
  const SlotValues currentSlots = withSlots ? slotsOrZeros(snapshots_.values, id) : SlotValues{};
  const auto found = gestures_.find(id);
  if (found == gestures_.end()) {
    return;
  }
  // Copied because erasing the entry invalidates the iterator, and the start values are still
  // needed below.
  const ActiveGesture ended = found->second;
  gestures_.erase(found);
  // If snapshots have been turned off since, only the value is reported. Either way a change is
  // appended even when the drag came back to its starting value.
  if (withSlots && ended.kind == ActiveGesture::Kind::ValueAndSnapshots) {
    change::NumberValueAndSnapshots c;
    c.id = id;
    c.oldValue = ended.startValue;
    c.newValue = current;
    for (std::size_t slot = 0; slot < 4; ++slot) {
      c.slots[slot] = {ended.startSnapshots[slot], currentSlots[slot]};
    }
    out.emplace_back(c);
    return;
  }
  out.emplace_back(change::NumberValue{id, ended.startValue, current});
}

void CoreStore::apply_core_change(const qrvn_undo::RestoreStep& step, CoreChanges& out) {
  if (const auto* number = std::get_if<qrvn_undo::restore::NumberValue>(&step)) {
    plainSet(number->id, number->value, out);
    return;
  }
  if (const auto* slot = std::get_if<qrvn_undo::restore::SnapshotValue>(&step)) {
    set_single(slot->id, slot->slot, slot->value);  // restored slot values are never presented
    return;
  }
  if (const auto* position = std::get_if<qrvn_undo::restore::SnapshotsPosition>(&step)) {
    // Moves the pad without blending, so values put back by other steps of the same undo are not
    // overwritten. The change is built before setPad because it reads the old position from the
    // store.
    if (differs(position->x, snapshots_.padX) || differs(position->y, snapshots_.padY)) {
      out.emplace_back(change::SnapshotsPosition{snapshots_.padX, position->x, snapshots_.padY, position->y});
      setPad(position->x, position->y);
    }
    return;
  }
  const auto& status = std::get<qrvn_undo::restore::SnapshotsStatus>(step);
  // Compares on with off, not the exact bytes: restoring 2 while 1 is stored counts as no change
  // and leaves 1 in place.
  if ((status.status != 0) != snapshotsOn()) {
    out.emplace_back(change::SnapshotsStatus{snapshots_.status, status.status});
    snapshots_.status = status.status;
  }
}

}  // namespace hzx_core
