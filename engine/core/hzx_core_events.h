// Events sent to the parameter core (through an HZXCoreEventSender, see hzx_core.h) and the
// functions that build them. Plain C.
//
// Both event records are tagged unions: an unsigned 8-bit tag at offset 0, then the body of the
// variant the tag names at offset 8 (the body union is 8-byte aligned); inside a body the fields
// follow in order at their natural alignment. Records are passed by value.
//
// HZXUIEvent (32 bytes)
//   tag 0 DragStarted             8: param id u16   10: Command flag u8
//   tag 1 DragMovedNumber         8: param id u16   10: Command flag u8   16: value double
//   tag 2 DragMovedVec2           8: param id u16   10: Command flag u8   16: x double   24: y double
//   tag 3 DragEnded               8: param id u16   10: Command flag u8
//   tag 4 Reset                   8: param id u16   10: Command flag u8
//   tag 5 SaveSnapshot            8: slot u8 (0 to 3)
//   tag 6 SnapshotPadDragStarted  no body
//   tag 7 SnapshotPadDragMoved    8: x double       16: y double
//   tag 8 SnapshotPadDragEnded    no body
//
// HZXRCEvent (24 bytes)
//   tag 0 Set                     8: param id u16   16: value double
//   tag 1 Reset                   8: param id u16
//   tag 2 SaveSnapshot            8: slot u8 (0 to 3)
//   tag 3 SnapshotInterpolate     8: value double   16: axis u8 (0 = x, 1 = y)
//
// The Command flag is 1 while the user held the Command key; the core counts it only when it is
// exactly 1. Pad coordinates are positions on the snapshot pad (corners at 0 and 1), unchecked.
//
// Undo request: one byte, HZX_UNDO_REQUEST_UNDO (0), HZX_UNDO_REQUEST_REDO (1) or
// HZX_UNDO_REQUEST_CLEAR (2, empties the history).
#ifndef HZX_CORE_EVENTS_H
#define HZX_CORE_EVENTS_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  HZXUIEvent_DragStarted = 0,
  HZXUIEvent_DragMovedNumber = 1,
  HZXUIEvent_DragMovedVec2 = 2,
  HZXUIEvent_DragEnded = 3,
  HZXUIEvent_Reset = 4,
  HZXUIEvent_SaveSnapshot = 5,
  HZXUIEvent_SnapshotPadDragStarted = 6,
  HZXUIEvent_SnapshotPadDragMoved = 7,
  HZXUIEvent_SnapshotPadDragEnded = 8,
};

enum {
  HZXRCEvent_Set = 0,
  HZXRCEvent_Reset = 1,
  HZXRCEvent_SaveSnapshot = 2,
  HZXRCEvent_SnapshotInterpolate = 3,
};

enum {
  HZX_UNDO_REQUEST_UNDO = 0,
  HZX_UNDO_REQUEST_REDO = 1,
  HZX_UNDO_REQUEST_CLEAR = 2,
};

typedef struct HZXUIEvent_DragStarted_Body {
  uint16_t param_id;
  uint8_t command;
} HZXUIEvent_DragStarted_Body;

typedef struct HZXUIEvent_DragMovedNumber_Body {
  uint16_t param_id;
  uint8_t command;
  double value;
} HZXUIEvent_DragMovedNumber_Body;

typedef struct HZXUIEvent_DragMovedVec2_Body {
  uint16_t param_id;
  uint8_t command;
  double x;
  double y;
} HZXUIEvent_DragMovedVec2_Body;

typedef struct HZXUIEvent_DragEnded_Body {
  uint16_t param_id;
  uint8_t command;
} HZXUIEvent_DragEnded_Body;

typedef struct HZXUIEvent_Reset_Body {
  uint16_t param_id;
  uint8_t command;
} HZXUIEvent_Reset_Body;

typedef struct HZXUIEvent_SaveSnapshot_Body {
  uint8_t slot;
} HZXUIEvent_SaveSnapshot_Body;

typedef struct HZXUIEvent_SnapshotPadDragMoved_Body {
  double x;
  double y;
} HZXUIEvent_SnapshotPadDragMoved_Body;

typedef struct HZXUIEvent {
  uint8_t tag;
  union {
    HZXUIEvent_DragStarted_Body drag_started;
    HZXUIEvent_DragMovedNumber_Body drag_moved_number;
    HZXUIEvent_DragMovedVec2_Body drag_moved_vec2;
    HZXUIEvent_DragEnded_Body drag_ended;
    HZXUIEvent_Reset_Body reset;
    HZXUIEvent_SaveSnapshot_Body save_snapshot;
    HZXUIEvent_SnapshotPadDragMoved_Body snapshot_pad_drag_moved;
  };
} HZXUIEvent;

typedef struct HZXRCEvent_Set_Body {
  uint16_t param_id;
  double value;
} HZXRCEvent_Set_Body;

typedef struct HZXRCEvent_Reset_Body {
  uint16_t param_id;
} HZXRCEvent_Reset_Body;

typedef struct HZXRCEvent_SaveSnapshot_Body {
  uint8_t slot;
} HZXRCEvent_SaveSnapshot_Body;

typedef struct HZXRCEvent_SnapshotInterpolate_Body {
  double value;
  uint8_t axis;
} HZXRCEvent_SnapshotInterpolate_Body;

typedef struct HZXRCEvent {
  uint8_t tag;
  union {
    HZXRCEvent_Set_Body set;
    HZXRCEvent_Reset_Body reset;
    HZXRCEvent_SaveSnapshot_Body save_snapshot;
    HZXRCEvent_SnapshotInterpolate_Body snapshot_interpolate;
  };
} HZXRCEvent;

// Each constructor writes the tag and its own variant's fields only (other bytes stay as they
// were) and returns `event`. The drag-moved constructors take the Command flag as a boolean of
// a byte's width, so that callers through the flat interface may pass any byte, and store 1 for any
// non-zero one; the others store the byte unchanged.
HZXUIEvent* hzx_core_ui_event_drag_started(HZXUIEvent* event, uint16_t param_id, uint8_t command);
HZXUIEvent* hzx_core_ui_event_drag_moved_number(HZXUIEvent* event, uint16_t param_id, uint8_t command, double value);
HZXUIEvent* hzx_core_ui_event_drag_moved_vec2(HZXUIEvent* event, uint16_t param_id, uint8_t command, double x, double y);
HZXUIEvent* hzx_core_ui_event_drag_ended(HZXUIEvent* event, uint16_t param_id, uint8_t command);
HZXUIEvent* hzx_core_ui_event_reset(HZXUIEvent* event, uint16_t param_id, uint8_t command);
HZXUIEvent* hzx_core_ui_event_save_snapshot(HZXUIEvent* event, uint8_t slot);
HZXUIEvent* hzx_core_ui_event_snapshot_pad_drag_started(HZXUIEvent* event);
HZXUIEvent* hzx_core_ui_event_snapshot_pad_drag_moved(HZXUIEvent* event, double x, double y);
HZXUIEvent* hzx_core_ui_event_snapshot_pad_drag_ended(HZXUIEvent* event);

HZXRCEvent* hzx_core_rc_event_set(HZXRCEvent* event, uint16_t param_id, double value);
HZXRCEvent* hzx_core_rc_event_reset(HZXRCEvent* event, uint16_t param_id);
HZXRCEvent* hzx_core_rc_event_save_snapshot(HZXRCEvent* event, uint8_t slot);
HZXRCEvent* hzx_core_rc_event_snapshot_interpolate_x(HZXRCEvent* event, double value);
HZXRCEvent* hzx_core_rc_event_snapshot_interpolate_y(HZXRCEvent* event, double value);

#ifdef __cplusplus
}
#endif

#endif
