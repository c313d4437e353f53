// The parameter core: the authoritative value of every continuous parameter of the running rack,
// with attributes, four snapshot slots, open drag gestures and an undo history. Plain C.
//
// One context per rack. It is not synchronised: every function below that takes the context runs
// on the render queue (never two at once). The only thread-safe way in is an HZXCoreEventSender:
// events wait in unbounded queues until hzx_core_context_update, called once per rendered frame,
// drains the UI, undo and remote-control queues in that order, applies each event and reports
// every change through the presenter table given at creation.
//
// Direct accessor writes are silent: they present nothing and register no undo. Ids are u16 from
// the context's id pool, slots 0 to 3, values double; unknown ids are never errors (reads give
// 0.0, writes create entries). A null context (except for hzx_core_context_free), a slot above 3
// in an accessor, or an exhausted id pool print a message and end the process.
#ifndef HZX_CORE_H
#define HZX_CORE_H

#include "engine/core/hzx_core_events.h"
#include "engine/core/hzx_core_presenter.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HZXCoreContext HZXCoreContext;
typedef struct HZXCoreEventSender HZXCoreEventSender;

// Builds a context that reports through a copy of `presenter` (an all-zero table: no receiver,
// changes are applied but reported to nobody). The callbacks and user_data must stay valid until
// the context is freed.
void hzx_core_context_create(HZXCoreContext** out_context, CorePresenterSender presenter);
// Null does nothing. Senders made from the context stay usable; their events are dropped.
void hzx_core_context_free(HZXCoreContext* context);
// One per-frame step: drains and applies every queued event, presents and registers undo.
void hzx_core_context_update(HZXCoreContext* context);

// A new entity id: the most recently released one, else the next fresh one (0, 1, 2, ...).
uint16_t hzx_core_create_id(HZXCoreContext* context);
// Gives the id back. Releasing an id that is not in use is ignored with a warning, so that one
// id is never handed to two parameters; undo records naming the id are dropped.
void hzx_core_release_id(HZXCoreContext* context, uint16_t id);

double hzx_core_param_number_value_get(HZXCoreContext* context, uint16_t id);
void hzx_core_param_number_value_set(HZXCoreContext* context, uint16_t id, double value);
// Attribute setters; the first write creates the record {default 0, max 1, min 0, mutation 0.3}.
void hzx_core_param_number_set_default_value(HZXCoreContext* context, uint16_t id, double value);
void hzx_core_param_number_min_value_set(HZXCoreContext* context, uint16_t id, double value);
void hzx_core_param_number_max_value_set(HZXCoreContext* context, uint16_t id, double value);
void hzx_core_param_number_mutation_probability_set(HZXCoreContext* context, uint16_t id, double value);
// Forgets the number parameter (gesture, attributes, value, slot values, snapshot membership) and
// drops the undo records that name it.
void hzx_core_param_number_delete(HZXCoreContext* context, uint16_t id);
// Records a two-dimensional parameter made of two number parameters; replaces an existing pair.
void hzx_core_param_vec2_create(HZXCoreContext* context, uint16_t vec2_id, uint16_t x_id, uint16_t y_id);
void hzx_core_param_vec2_delete(HZXCoreContext* context, uint16_t vec2_id);

// 0.0 while snapshots are off or the id has no slot values.
double hzx_core_snapshots_value_get(HZXCoreContext* context, uint16_t id, uint8_t slot);
// Adds the id to the snapshot parameters and writes the slot value.
void hzx_core_snapshots_value_set(HZXCoreContext* context, uint16_t id, uint8_t slot, double value);
uint8_t hzx_core_snapshots_status_get(HZXCoreContext* context);
void hzx_core_snapshots_status_set(HZXCoreContext* context, uint8_t status);
double hzx_core_snapshots_position_get_x(HZXCoreContext* context);
double hzx_core_snapshots_position_get_y(HZXCoreContext* context);
void hzx_core_snapshots_position_set(HZXCoreContext* context, double x, double y);

// A sender holding clones of the context's three queue ends; any thread may send, never waiting.
void hzx_core_event_sender_create(HZXCoreContext* context, HZXCoreEventSender** out_sender);
// Null does nothing. Must not race with a send through the same sender.
void hzx_core_event_sender_free(HZXCoreEventSender* sender);
void hzx_core_event_sender_send_ui(HZXCoreEventSender* sender, HZXUIEvent event);
void hzx_core_event_sender_send_rc(HZXCoreEventSender* sender, HZXRCEvent event);
void hzx_core_event_sender_send_undo(HZXCoreEventSender* sender, uint8_t request);

#ifdef __cplusplus
}
#endif

#endif
