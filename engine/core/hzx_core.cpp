// The flat interface of the parameter core.
#include "engine/core/hzx_core.h"

#include "engine/core/Fatal.h"
#include "engine/core/HZXCoreContext.h"

#include <string>

namespace {

// Turns the handle into a reference, so each entry point can check and use it in one expression.
// fatal() ends the process, so the dereference below is reached only with a real pointer.
HZXCoreContext& require(HZXCoreContext* context) {
  if (context == nullptr) {
    hzx_core::fatal("assertion failed: !context.is_null()");
  }
  return *context;
}

// Overload picked by the pointer type; the message names the sender, which tells the two failures
// apart.
HZXCoreEventSender& require(HZXCoreEventSender* sender) {
  if (sender == nullptr) {
    hzx_core::fatal("assertion failed: !sender.is_null()");
  }
  return *sender;
}

// Returns the slot unchanged so that the check can sit inside an argument list. Slot 3 passes;
// slot 4 stops with "the index is 4", because std::to_string widens the byte to a number instead
// of printing it as a character.
std::uint8_t requireSlot(std::uint8_t slot) {
  if (slot > 3) {
    hzx_core::fatal("index out of bounds: the len is 4 but the index is " + std::to_string(slot));
  }
  return slot;
}

}  // namespace

extern "C" {

// ---- context ----

void hzx_core_context_create(HZXCoreContext** out_context, CorePresenterSender presenter) {
  // Checked before the allocation, since without a place to store the pointer nobody would own the
  // new context.
  if (out_context == nullptr) {
    hzx_core::fatal("assertion failed: !out_context.is_null()");
  }
  *out_context = new HZXCoreContext(presenter);
}

// Leaves out require() because delete accepts null.
void hzx_core_context_free(HZXCoreContext* context) { delete context; }

void hzx_core_context_update(HZXCoreContext* context) { require(context).update(); }

uint16_t hzx_core_create_id(HZXCoreContext* context) { return require(context).createId(); }

void hzx_core_release_id(HZXCoreContext* context, uint16_t id) { require(context).releaseId(id); }

double hzx_core_param_number_value_get(HZXCoreContext* context, uint16_t id) {
  return require(context).store().value(id);
}

void hzx_core_param_number_value_set(HZXCoreContext* context, uint16_t id, double value) {
  require(context).store().setValue(id, value);
}

void hzx_core_param_number_set_default_value(HZXCoreContext* context, uint16_t id, double value) {
  // attributesFor creates a missing record first, and only this one field is then overwritten. If
  // the first call for an id sets the maximum to 5, its minimum stays 0, its default 0 and its
  // mutation probability 0.3.
  require(context).store().attributesFor(id).defaultValue = value;
}

void hzx_core_param_number_min_value_set(HZXCoreContext* context, uint16_t id, double value) {
  require(context).store().attributesFor(id).min = value;
}

void hzx_core_param_number_max_value_set(HZXCoreContext* context, uint16_t id, double value) {
  // Minimum and maximum are written independently and in any order; neither setter compares them
  // or adjusts the current value here.
  require(context).store().attributesFor(id).max = value;
}

void hzx_core_param_number_mutation_probability_set(HZXCoreContext* context, uint16_t id, double value) {
  require(context).store().attributesFor(id).mutationProbability = value;
}

// Goes through the context, not straight to the store, because undo records naming the id have to
// be dropped as well.
void hzx_core_param_number_delete(HZXCoreContext* context, uint16_t id) { require(context).deleteNumber(id); }

void hzx_core_param_vec2_create(HZXCoreContext* context, uint16_t vec2_id, uint16_t x_id, uint16_t y_id) {
  require(context).store().createVec2(vec2_id, x_id, y_id);
}

void hzx_core_param_vec2_delete(HZXCoreContext* context, uint16_t vec2_id) {
  require(context).store().deleteVec2(vec2_id);
}

double hzx_core_snapshots_value_get(HZXCoreContext* context, uint16_t id, uint8_t slot) {
  // Binding the context first fixes the order of the checks: a null context is reported before a
  // bad slot. The slot is checked even while snapshots are off, so a slot of 4 ends the process
  // instead of reading 0.0.
  HZXCoreContext& c = require(context);
  return c.store().snapshotValue(id, requireSlot(slot));
}

void hzx_core_snapshots_value_set(HZXCoreContext* context, uint16_t id, uint8_t slot, double value) {
  HZXCoreContext& c = require(context);
  // requireSlot runs before the call is entered, so a bad slot cannot first add the id to the
  // snapshot parameters.
  c.store().setSnapshotValue(id, requireSlot(slot), value);
}

uint8_t hzx_core_snapshots_status_get(HZXCoreContext* context) { return require(context).store().status(); }

void hzx_core_snapshots_status_set(HZXCoreContext* context, uint8_t status) {
  require(context).store().setStatus(status);
}

double hzx_core_snapshots_position_get_x(HZXCoreContext* context) { return require(context).store().padX(); }

double hzx_core_snapshots_position_get_y(HZXCoreContext* context) { return require(context).store().padY(); }

void hzx_core_snapshots_position_set(HZXCoreContext* context, double x, double y) {
  require(context).store().setPad(x, y);
}

// ---- event sender ----

void hzx_core_event_sender_create(HZXCoreContext* context, HZXCoreEventSender** out_sender) {
  // Both pointers are checked before anything is allocated. The brace list below is positional
  // (rc, ui, undo), so its order has to stay in step with the sender type.
  HZXCoreContext& c = require(context);
  if (out_sender == nullptr) {
    hzx_core::fatal("assertion failed: !out_sender.is_null()");
  }
  *out_sender = new HZXCoreEventSender{c.rcSender(), c.uiSender(), c.undoSender()};
}

void hzx_core_event_sender_free(HZXCoreEventSender* sender) { delete sender; }

void hzx_core_event_sender_send_ui(HZXCoreEventSender* sender, HZXUIEvent event) {
  // The event is queued as it stands: tag, id and slot are not examined here, as requireSlot
  // guards only the direct accessors. Nothing changes until the next hzx_core_context_update.
  require(sender).ui.send_unchecked(event);
}

void hzx_core_event_sender_send_rc(HZXCoreEventSender* sender, HZXRCEvent event) {
  require(sender).rc.send_unchecked(event);
}

void hzx_core_event_sender_send_undo(HZXCoreEventSender* sender, uint8_t request) {
  // Order across the three queues comes from the update step, not from the sending order. If a
  // remote-control event, an undo request and a UI event are sent in that order within one frame,
  // they are applied as UI, undo, remote control.
  require(sender).undo.send_unchecked(request);
}

// ---- event constructors: each writes its tag and its own fields only ----

HZXUIEvent* hzx_core_ui_event_drag_started(HZXUIEvent* event, uint16_t param_id, uint8_t command) {
  // The tag has to name the same variant as the body written below, because the receiver chooses
  // the union member by it. The record belongs to the caller and must exist; this holds for every
  // constructor here.
  event->tag = HZXUIEvent_DragStarted;
  event->drag_started.param_id = param_id;
  // Stored as given. A value of 2 stays 2 and so does not count as Command held, since the core
  // accepts only exactly 1.
  event->drag_started.command = command;
  return event;
}

HZXUIEvent* hzx_core_ui_event_drag_moved_number(HZXUIEvent* event, uint16_t param_id, uint8_t command, double value) {
  event->tag = HZXUIEvent_DragMovedNumber;
  event->drag_moved_number.param_id = param_id;
  // Folded to 0 or 1, unlike in the drag-started event: here a value of 2 becomes 1 and counts as
  // held.
  event->drag_moved_number.command = command != 0 ? 1 : 0;
  event->drag_moved_number.value = value;
  return event;
}

HZXUIEvent* hzx_core_ui_event_drag_moved_vec2(HZXUIEvent* event, uint16_t param_id, uint8_t command, double x, double y) {
  event->tag = HZXUIEvent_DragMovedVec2;
  event->drag_moved_vec2.param_id = param_id;
  // Same folding as for the number variant, so both kinds of drag movement treat the flag alike.
  event->drag_moved_vec2.command = command != 0 ? 1 : 0;
  event->drag_moved_vec2.x = x;
  event->drag_moved_vec2.y = y;
  return event;
}

HZXUIEvent* hzx_core_ui_event_drag_ended(HZXUIEvent* event, uint16_t param_id, uint8_t command) {
  event->tag = HZXUIEvent_DragEnded;
  event->drag_ended.param_id = param_id;
  // Unchanged byte again, so a caller that wants the flag counted at the end of a drag must pass
  // exactly 1.
  event->drag_ended.command = command;
  return event;
}

HZXUIEvent* hzx_core_ui_event_reset(HZXUIEvent* event, uint16_t param_id, uint8_t command) {
  event->tag = HZXUIEvent_Reset;
  event->reset.param_id = param_id;
  event->reset.command = command;
  return event;
}

HZXUIEvent* hzx_core_ui_event_save_snapshot(HZXUIEvent* event, uint8_t slot) {
  event->tag = HZXUIEvent_SaveSnapshot;
  // Not range-checked here; the caller keeps it within 0 to 3.
  event->save_snapshot.slot = slot;
  return event;
}

HZXUIEvent* hzx_core_ui_event_snapshot_pad_drag_started(HZXUIEvent* event) {
  // Only the tag is written, so a reused record still holds the body of its former event; those
  // bytes mean nothing under this tag.
  event->tag = HZXUIEvent_SnapshotPadDragStarted;
  return event;
}

HZXUIEvent* hzx_core_ui_event_snapshot_pad_drag_moved(HZXUIEvent* event, double x, double y) {
  event->tag = HZXUIEvent_SnapshotPadDragMoved;
  event->snapshot_pad_drag_moved.x = x;
  event->snapshot_pad_drag_moved.y = y;
  return event;
}

HZXUIEvent* hzx_core_ui_event_snapshot_pad_drag_ended(HZXUIEvent* event) {
  event->tag = HZXUIEvent_SnapshotPadDragEnded;
  return event;
}

HZXRCEvent* hzx_core_rc_event_set(HZXRCEvent* event, uint16_t param_id, double value) {
  // Remote-control tags are numbered separately from UI tags: 0 means Set here but DragStarted
  // there. An event therefore has to go to the queue of its own type.
  event->tag = HZXRCEvent_Set;
  event->set.param_id = param_id;
  event->set.value = value;
  return event;
}

HZXRCEvent* hzx_core_rc_event_reset(HZXRCEvent* event, uint16_t param_id) {
  event->tag = HZXRCEvent_Reset;
  event->reset.param_id = param_id;
  return event;
}

HZXRCEvent* hzx_core_rc_event_save_snapshot(HZXRCEvent* event, uint8_t slot) {
  event->tag = HZXRCEvent_SaveSnapshot;
  event->save_snapshot.slot = slot;
  return event;
}

HZXRCEvent* hzx_core_rc_event_snapshot_interpolate_x(HZXRCEvent* event, double value) {
  // Both axes share this tag, and only the axis byte tells them apart. One event moves one
  // coordinate, so placing the pad at (0.2, 0.7) by remote control takes two events.
  event->tag = HZXRCEvent_SnapshotInterpolate;
  event->snapshot_interpolate.value = value;
  event->snapshot_interpolate.axis = 0;
  return event;
}

HZXRCEvent* hzx_core_rc_event_snapshot_interpolate_y(HZXRCEvent* event, double value) {
  event->tag = HZXRCEvent_SnapshotInterpolate;
  event->snapshot_interpolate.value = value;
  // Axis 1 selects y; everything else matches the x constructor.
  event->snapshot_interpolate.axis = 1;
  return event;
}

}  // extern "C"
