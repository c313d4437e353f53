/*
 * Drives the core through its C interface and records what it calls back, so tests can compare the
 * outcome as text. The harness owns a context and an event sender; its gesture methods each build
 * an event, send it and return the harness for chaining. frame() then runs one update and hands
 * back the presenter calls made during it. The callbacks reach the recorder through a raw pointer
 * in the table given to the context at creation, and describe() turns each recorded call into a
 * short line.
 */
#include "CoreHarness.h"

#include <gtest/gtest.h>

#include <charconv>
#include <functional>

namespace core_test {

std::string number(double v) {
  char text[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // whatever the locale: 0.5 gives "0.5" and 1.0 gives "1". It adds no terminating null, so
  // result.ptr marks the end.
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

// isUndo decides which half of the call is read. An undo of kind 1 on parameter 7 becomes "undo
// reset 7".
std::string describe(const PresenterCall& call) {
  if (call.isUndo) {
    static const char* const kinds[] = {"edit", "reset", "randomize", "cables", "knobs", "pad", "save"};
    // The bound 7 is the length of kinds and must change with it; a larger kind is printed as its
    // number instead of reading past the array.
    const std::string kind = call.undo.kind < 7 ? kinds[call.undo.kind] : std::to_string(call.undo.kind);
    return "undo " + kind + " " + std::to_string(call.undo.param_id);
  }
  const HZXUpdate& u = call.update;
  switch (u.tag) {
    case HZXUpdate_ParamNumber:
      // Parameter 3 set to 0.5 with with_snapshots gives "value 3 = 0.5 all".
      return "value " + std::to_string(u.param_number.param_id) + " = " + number(u.param_number.value) +
             (u.param_number.with_snapshots ? " all" : "");
    case HZXUpdate_SnapshotsPosition:
      return "pad " + number(u.snapshots_position.x) + "," + number(u.snapshots_position.y);
    case HZXUpdate_SnapshotsStatus:
      return "status " + std::to_string(u.snapshots_status.status);
    case HZXUpdate_SnapshotsWrite:
      return "write " + std::to_string(u.snapshots_write.slot) + (u.snapshots_write.automatic ? " auto" : "");
    default:
      return "update tag " + std::to_string(u.tag);
  }
}

std::vector<std::string> describe(const std::vector<PresenterCall>& calls) {
  std::vector<std::string> out;
  out.reserve(calls.size());
  for (const PresenterCall& c : calls) out.push_back(describe(c));
  return out;
}

// The table carries this object's address, so the recorder must stay in place for as long as a
// context may call through it.
CorePresenterSender RecordingPresenter::table() {
  return CorePresenterSender{&RecordingPresenter::presentUpdate, &RecordingPresenter::registerUndo, this};
}

// Swapping with an empty vector hands over the calls and clears the record in one step, so no call
// is returned twice.
std::vector<PresenterCall> RecordingPresenter::take() {
  std::vector<PresenterCall> out;
  out.swap(calls_);
  return out;
}

void RecordingPresenter::presentUpdate(void* self, HZXUpdate update) {
  auto* p = static_cast<RecordingPresenter*>(self);
  // Overwritten by each callback, so it holds the thread of the latest one.
  p->callingThread_ = std::this_thread::get_id();
  PresenterCall call;
  call.update = update;
  p->calls_.push_back(call);
  // The action runs once. It is moved out and the member cleared before the call, so the action
  // can install a successor or cause another update without running itself again. The update is
  // already recorded, so calls the action causes come after it.
  if (p->onNextUpdate_) {
    auto action = std::move(p->onNextUpdate_);
    p->onNextUpdate_ = nullptr;
    action();
  }
}

void RecordingPresenter::registerUndo(void* self, HZXUndoAction action) {
  auto* p = static_cast<RecordingPresenter*>(self);
  p->callingThread_ = std::this_thread::get_id();
  PresenterCall call;
  call.isUndo = true;
  call.undo = action;
  p->calls_.push_back(call);
}

// Without a presenter the core gets a table of null pointers, and frame() then returns an empty
// list.
CoreHarness::CoreHarness(bool withPresenter) {
  const CorePresenterSender table = withPresenter ? presenter_.table() : CorePresenterSender{nullptr, nullptr, nullptr};
  hzx_core_context_create(&context_, table);
  hzx_core_event_sender_create(context_, &sender_);
}

CoreHarness::~CoreHarness() {
  // Released in reverse order of creation, as the sender was made from the context.
  hzx_core_event_sender_free(sender_);
  hzx_core_context_free(context_);
}

// Optional fields left empty make no call, so the core keeps whatever it had for them. When slots
// is given, all four snapshot values, 0 to 3, are written.
std::uint16_t CoreHarness::addNumber(const NumberParam& param) {
  const std::uint16_t id = hzx_core_create_id(context_);
  hzx_core_param_number_value_set(context_, id, param.value);
  if (param.defaultValue) hzx_core_param_number_set_default_value(context_, id, *param.defaultValue);
  if (param.min) hzx_core_param_number_min_value_set(context_, id, *param.min);
  if (param.max) hzx_core_param_number_max_value_set(context_, id, *param.max);
  if (param.mutationProbability) hzx_core_param_number_mutation_probability_set(context_, id, *param.mutationProbability);
  if (param.slots) {
    for (std::uint8_t s = 0; s < 4; ++s) hzx_core_snapshots_value_set(context_, id, s, (*param.slots)[s]);
  }
  return id;
}

std::uint16_t CoreHarness::addVec2(std::uint16_t xId, std::uint16_t yId) {
  const std::uint16_t id = hzx_core_create_id(context_);
  hzx_core_param_vec2_create(context_, id, xId, yId);
  return id;
}

// The argument is pasted in after event is declared, which is why callers can write &event for a
// local they never declare. The macro includes the return, so it must be the last thing in a
// method body.
#define SEND_UI(call)                             \
  HZXUIEvent event{};                             \
  hzx_core_event_sender_send_ui(sender_, *call);  \
  return *this

#define SEND_RC(call)                             \
  HZXRCEvent event{};                             \
  hzx_core_event_sender_send_rc(sender_, *call);  \
  return *this

CoreHarness& CoreHarness::dragStarted(std::uint16_t id, std::uint8_t command) {
  SEND_UI(hzx_core_ui_event_drag_started(&event, id, command));
}
CoreHarness& CoreHarness::dragMoved(std::uint16_t id, double v, bool command) {
  SEND_UI(hzx_core_ui_event_drag_moved_number(&event, id, command, v));
}
CoreHarness& CoreHarness::dragMovedVec2(std::uint16_t id, double x, double y, bool command) {
  SEND_UI(hzx_core_ui_event_drag_moved_vec2(&event, id, command, x, y));
}
CoreHarness& CoreHarness::dragEnded(std::uint16_t id, std::uint8_t command) {
  SEND_UI(hzx_core_ui_event_drag_ended(&event, id, command));
}
CoreHarness& CoreHarness::reset(std::uint16_t id, std::uint8_t command) {
  SEND_UI(hzx_core_ui_event_reset(&event, id, command));
}
CoreHarness& CoreHarness::save(std::uint8_t slot) { SEND_UI(hzx_core_ui_event_save_snapshot(&event, slot)); }
CoreHarness& CoreHarness::padStarted() { SEND_UI(hzx_core_ui_event_snapshot_pad_drag_started(&event)); }
CoreHarness& CoreHarness::padMoved(double x, double y) {
  SEND_UI(hzx_core_ui_event_snapshot_pad_drag_moved(&event, x, y));
}
CoreHarness& CoreHarness::padEnded() { SEND_UI(hzx_core_ui_event_snapshot_pad_drag_ended(&event)); }
CoreHarness& CoreHarness::rcSet(std::uint16_t id, double v) { SEND_RC(hzx_core_rc_event_set(&event, id, v)); }
CoreHarness& CoreHarness::rcReset(std::uint16_t id) { SEND_RC(hzx_core_rc_event_reset(&event, id)); }
CoreHarness& CoreHarness::rcSave(std::uint8_t slot) { SEND_RC(hzx_core_rc_event_save_snapshot(&event, slot)); }
CoreHarness& CoreHarness::rcInterpolateX(double v) { SEND_RC(hzx_core_rc_event_snapshot_interpolate_x(&event, v)); }
CoreHarness& CoreHarness::rcInterpolateY(double v) { SEND_RC(hzx_core_rc_event_snapshot_interpolate_y(&event, v)); }

#undef SEND_UI
#undef SEND_RC

CoreHarness& CoreHarness::undo() {
  hzx_core_event_sender_send_undo(sender_, HZX_UNDO_REQUEST_UNDO);
  return *this;
}
CoreHarness& CoreHarness::redo() {
  hzx_core_event_sender_send_undo(sender_, HZX_UNDO_REQUEST_REDO);
  return *this;
}
CoreHarness& CoreHarness::clearUndo() {
  hzx_core_event_sender_send_undo(sender_, HZX_UNDO_REQUEST_CLEAR);
  return *this;
}

// Sends the whole gesture with no update in between: two values make four events, start, two moves
// and end. An empty list still sends start and end.
CoreHarness& CoreHarness::drag(std::uint16_t id, std::initializer_list<double> values, bool command) {
  dragStarted(id, command ? 1 : 0);
  for (const double v : values) dragMoved(id, v, command);
  return dragEnded(id, command ? 1 : 0);
}

std::vector<PresenterCall> CoreHarness::frame() {
  // Drops whatever was recorded since the last take, so the result holds only calls made during
  // this update.
  presenter_.take();
  hzx_core_context_update(context_);
  return presenter_.take();
}

}  // namespace core_test
