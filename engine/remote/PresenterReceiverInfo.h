// The callback records through which the remote-control engine reports to the object layer.
// Plain C records passed by value; a null callback entry means "not connected". Callbacks run on
// the thread of the engine call that fires them and must not call back into the same presenter.
#ifndef HZX_RC_PRESENTER_RECEIVER_INFO_H
#define HZX_RC_PRESENTER_RECEIVER_INFO_H

#include "engine/core/hzx_records.h"

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The context presenter: address announcements (creation) and the selected address (update).
// The path string passes to the receiver, which frees it with hzx_string_free.
typedef struct ContextPresenterReceiverInfo {
  void (*address_registered)(void* context, uint16_t address, HZXString path);
  void (*address_selected)(void* context, uint16_t address);
  void* context;
} ContextPresenterReceiverInfo;

// The MIDI presenter. Buffers hold mapping JSON and pass to the receiver (quillet_buffer_free);
// the endpoint name passes to the receiver (hzx_string_free); is_source is always true.
typedef struct MidiPresenterReceiverInfo {
  void (*learn_mode_enabled)(void* context);
  void (*learn_mode_disabled)(void* context);
  void (*mappings_added)(void* context, QuilletBuffer mappings);
  void (*mappings_removed)(void* context, QuilletBuffer mapping_ids);
  void (*endpoint_added)(void* context, HZXString name, int32_t endpoint_id, bool is_source);
  void (*endpoint_removed)(void* context, int32_t endpoint_id);
  void* context;
} MidiPresenterReceiverInfo;

#ifdef __cplusplus
}
#endif

#endif
