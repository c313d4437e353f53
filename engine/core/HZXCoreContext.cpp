/*
 * Applies queued UI, undo and remote-control events to the store and passes the resulting changes
 * to the presenter and the undo history. update() empties the three queues in that order, and the
 * dispatch functions collect changes in the shared changes_ list, which is cleared before it is
 * filled. Only UI events add undo steps; changes from remote control and from undo itself are just
 * presented. Drags are presented while they move and recorded once, when they end.
 */
#include "engine/core/HZXCoreContext.h"

#include "engine/core/CoreLog.h"
#include "engine/core/Fatal.h"

#include <string>

using hzx_core::CoreChanges;

namespace {

constexpr const char* kLogTarget = "hzx_core::context";

// Only the byte 1 selects the all-snapshots variant of a drag or reset.
bool commandHeld(std::uint8_t flag) { return flag == 1; }

}  // namespace

HZXCoreContext::HZXCoreContext(CorePresenterSender presenter)
    : HZXCoreContext(presenter, hzx_core::random::Pcg64Mcg::fromSystemEntropy()) {}

HZXCoreContext::HZXCoreContext(CorePresenterSender presenter, hzx_core::random::Pcg64Mcg random)
    : random_(random),
      rcQueue_(qrvn_message::Mailbox<HZXRCEvent>::unbounded().first),
      uiQueue_(qrvn_message::Mailbox<HZXUIEvent>::unbounded().first),
      undoQueue_(qrvn_message::Mailbox<std::uint8_t>::unbounded().first),
      presenter_(presenter) {
  if (!presenter_.hasReceiver()) {
    hzx_logging::CoreLog::warn(kLogTarget, "Core context created without a presenter; its changes are shown to nobody.");
  }
}

void HZXCoreContext::releaseId(std::uint16_t id) {
  // A rejected release returns before the history is touched, so the undo steps stay as they were.
  if (!ids_.release(id)) {
    hzx_logging::CoreLog::warn(kLogTarget, "Ignored the release of id " + std::to_string(id) + ", which is not in use.");
    return;
  }
  history_.forgetParameter(id);
}

// The id stays in use after this; giving it back takes a separate releaseId call.
void HZXCoreContext::deleteNumber(std::uint16_t id) {
  store_.deleteNumber(id);
  history_.forgetParameter(id);
}

void HZXCoreContext::update() {
  // Presenter callbacks run synchronously inside this function. A nested call would clear the
  // batch and the changes_ list that the outer call is still walking through.
  if (updating_) {
    hzx_core::fatal("hzx_core_context_update called from inside its own update");
  }
  updating_ = true;
  // Each phase runs until its queue is empty, so events queued by a presenter callback during the
  // phase are applied in the same phase.
  for (;;) {
    uiBatch_.clear();
    // Events are moved to a separate batch before dispatch, so a callback that sends another event
    // adds to the queue and not to the vector being iterated.
    uiQueue_.fetch_all(uiBatch_);
    if (uiBatch_.empty()) break;
    for (const HZXUIEvent& event : uiBatch_) dispatchUI(event);
  }
  // Runs after the UI phase, so a drag end that is already queued becomes an undo step before an
  // undo request is served. UI events queued from here on wait for the next update.
  for (;;) {
    undoBatch_.clear();
    undoQueue_.fetch_all(undoBatch_);
    if (undoBatch_.empty()) break;
    for (const std::uint8_t request : undoBatch_) dispatchUndo(request);
  }
  for (;;) {
    rcBatch_.clear();
    rcQueue_.fetch_all(rcBatch_);
    if (rcBatch_.empty()) break;
    for (const HZXRCEvent& event : rcBatch_) dispatchRC(event);
  }
  updating_ = false;
}

bool HZXCoreContext::validSlot(std::uint8_t slot, const char* source) const {
  // The store uses the slot as an index into four-element arrays without checking it, so a bad
  // number has to stop here.
  if (slot <= 3) {
    return true;
  }
  hzx_logging::CoreLog::warn(kLogTarget, std::string("Ignored a ") + source + " snapshot save naming slot " +
                                             std::to_string(slot) + "; slots are 0 to 3.");
  return false;
}

void HZXCoreContext::dragMove(std::uint16_t id, bool command, double value, CoreChanges& out) {
  const bool withSlots = store_.snapshotsOn();
  if (command) {
    store_.set_value_and_all_snapshots_in_gesture(id, value, withSlots, out);
    return;
  }
  // Must precede plainSet: the gesture takes the currently stored value as its start, and after
  // the write that would be the new one.
  store_.update_only_value(id);
  store_.plainSet(id, value, out);
}

void HZXCoreContext::resetToDefault(std::uint16_t id, bool command, CoreChanges& out) {
  // A parameter without an attribute record resets to 0.0. No gesture is opened, so the change
  // reported by the write itself, old value to default, serves as the undo source.
  const double d = store_.defaultValue(id);
  if (command) {
    store_.set_value_and_all_snapshots(id, d, store_.snapshotsOn(), out);
    return;
  }
  store_.plainSet(id, d, out);
}

void HZXCoreContext::dispatchUI(const HZXUIEvent& event) {
  CoreChanges& out = changes_;
  out.clear();
  switch (event.tag) {
    // Nothing is opened yet, because the first move does that. A press and release without a move
    // therefore finds no gesture at its end and leaves no undo step.
    case HZXUIEvent_DragStarted:
    case HZXUIEvent_SnapshotPadDragStarted:
      return;
    case HZXUIEvent_DragMovedNumber: {
      const auto& body = event.drag_moved_number;
      dragMove(body.param_id, commandHeld(body.command), body.value, out);
      present(out);
      return;
    }
    case HZXUIEvent_DragMovedVec2: {
      const auto& body = event.drag_moved_vec2;
      const auto* pair = store_.vec2(body.param_id);
      // An id without a pair is ignored here, whereas the end and reset events treat it as a
      // number parameter.
      if (pair == nullptr) return;
      const auto [xId, yId] = *pair;
      dragMove(xId, commandHeld(body.command), body.x, out);
      dragMove(yId, commandHeld(body.command), body.y, out);
      present(out);
      return;
    }
    case HZXUIEvent_DragEnded: {
      const std::uint16_t id = event.drag_ended.param_id;
      const bool withSlots = store_.snapshotsOn();
      // Both axes report into one list, so a two-dimensional drag is undone as a single step. For
      // pair 9 made of 3 and 4, the group holds changes of 3 and 4 while the presenter is told id
      // 9.
      if (const auto* pair = store_.vec2(id)) {
        const auto [xId, yId] = *pair;
        store_.endGesture(xId, withSlots, out);
        store_.endGesture(yId, withSlots, out);
      } else {
        store_.endGesture(id, withSlots, out);
      }
      registerUndo(HZX_UNDO_KIND_EDIT, id, out);  // the values were presented while moving
      return;
    }
    case HZXUIEvent_Reset: {
      const std::uint16_t id = event.reset.param_id;
      const bool command = commandHeld(event.reset.command);
      if (const auto* pair = store_.vec2(id)) {
        const auto [xId, yId] = *pair;
        resetToDefault(xId, command, out);
        resetToDefault(yId, command, out);
      } else {
        resetToDefault(id, command, out);
      }
      // The undo step is announced before the new values, so the receiver gets register_undo ahead
      // of the updates it covers.
      registerUndo(HZX_UNDO_KIND_RESET, id, out);
      present(out);
      return;
    }
    case HZXUIEvent_SaveSnapshot: {
      if (!validSlot(event.save_snapshot.slot, "UI")) return;
      store_.save_all_current_values_to_slot(event.save_snapshot.slot, random_, out);
      // The 0 only fills the id field, since a save concerns no single parameter. The history
      // receives the full list, including the SnapshotValue changes that are not presented.
      registerUndo(HZX_UNDO_KIND_SAVE_SNAPSHOT, 0, out);
      present(out);
      return;
    }
    case HZXUIEvent_SnapshotPadDragMoved:
      store_.padMove(event.snapshot_pad_drag_moved.x, event.snapshot_pad_drag_moved.y, out);
      present(out);
      return;
    case HZXUIEvent_SnapshotPadDragEnded:
      store_.padDragEnd(out);
      // As with a parameter drag, the moves have already presented the values and the pad
      // position, so the closing changes go to the undo history only.
      registerUndo(HZX_UNDO_KIND_CHANGE_SNAPSHOT_POSITION, 0, out);
      return;
    default:
      // The tag decides which body is read, so an unknown one ends the process, unlike an unknown
      // undo request, which is logged and skipped.
      hzx_core::fatal("HZXUIEvent with unknown tag " + std::to_string(event.tag) +
                      ": only records made by the hzx_core_ui_event_* constructors may be sent");
  }
}

void HZXCoreContext::dispatchUndo(std::uint8_t request) {
  switch (request) {
    case HZX_UNDO_REQUEST_UNDO:
    case HZX_UNDO_REQUEST_REDO: {
      const bool moved = request == HZX_UNDO_REQUEST_UNDO ? history_.undo(restoreSteps_) : history_.redo(restoreSteps_);
      if (!moved) return;
      CoreChanges& out = changes_;
      out.clear();
      for (const qrvn_undo::RestoreStep& step : restoreSteps_) store_.apply_core_change(step, out);
      // Presented but not passed to registerUndo; recording these changes would turn each undo
      // into a new step of its own.
      present(out);
      return;
    }
    case HZX_UNDO_REQUEST_CLEAR:
      history_.clear();
      return;
    default:
      hzx_logging::CoreLog::warn(kLogTarget, "Ignored undo request " + std::to_string(request) +
                                                 "; requests are 0 (undo), 1 (redo) and 2 (clear).");
  }
}

void HZXCoreContext::dispatchRC(const HZXRCEvent& event) {
  CoreChanges& out = changes_;
  out.clear();
  switch (event.tag) {
    case HZXRCEvent_Set:
      // Opens no gesture and writes no slots, even with snapshots on. If it arrives during a UI
      // drag, that drag keeps its start value.
      store_.plainSet(event.set.param_id, event.set.value, out);
      break;
    case HZXRCEvent_Reset:
      store_.plainSet(event.reset.param_id, store_.defaultValue(event.reset.param_id), out);
      break;
    case HZXRCEvent_SaveSnapshot:
      if (!validSlot(event.save_snapshot.slot, "remote-control")) return;
      store_.save_all_current_values_to_slot(event.save_snapshot.slot, random_, out);
      break;
    case HZXRCEvent_SnapshotInterpolate: {
      const auto& body = event.snapshot_interpolate;
      // Axis 1 moves y and any other number moves x, with the other coordinate kept. With the pad
      // at (0.2, 0.7), axis 0 and value 0.5 lead to (0.5, 0.7).
      if (body.axis == 1) {
        store_.interpolate(store_.padX(), body.value, out);
      } else {
        store_.interpolate(body.value, store_.padY(), out);
      }
      break;
    }
    default:
      hzx_core::fatal("HZXRCEvent with unknown tag " + std::to_string(event.tag) +
                      ": only records made by the hzx_core_rc_event_* constructors may be sent");
  }
  present(out);
}

void HZXCoreContext::registerUndo(std::uint8_t kind, std::uint16_t id, const CoreChanges& changes) {
  // An empty list leaves no step, as when a drag ends that never moved.
  if (changes.empty()) {
    return;
  }
  // Recorded whether or not there is a receiver, so undo also works in a context without a
  // presenter.
  history_.registerGroup(changes);
  if (presenter_.hasReceiver()) {
    presenter_.register_undo(HZXUndoAction{kind, id});
  }
}

void HZXCoreContext::present(const CoreChanges& changes) {
  // This check is what lets a context run without a presenter, because present_update ends the
  // process when its slot is null.
  if (presenter_.hasReceiver()) {
    presenter_.present_core_update(changes);
  }
}
