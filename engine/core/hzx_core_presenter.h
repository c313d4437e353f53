// What the parameter core reports back, and the callback table that carries it. Plain C.
//
// CorePresenterSender (three machine words): present_update, register_undo, user_data. A null
// slot is not connected. The core calls both callbacks synchronously on the thread running
// hzx_core_context_update, user_data first, in the order the changes were made.
//
// HZXUpdate (32 bytes; u8 tag at 0, body at 8)
//   tag 0 ParamNumber        8: param id u16   16: new value double   24: with-snapshots bool
//   tag 1 SnapshotsPosition  8: pad x double   16: pad y double
//   tag 2 SnapshotsStatus    8: status u8 (0 off, other on)
//   tag 3 SnapshotsWrite     8: slot u8        9: automatic u8 (0 saved by the user, 1 filled by the core)
//
// HZXUndoAction (4 bytes): kind u8 at 0, param id u16 at 2.
//   kind 0 edit of one parameter (a finished drag)   id = the parameter
//   kind 1 reset of one parameter                     id = the parameter
//   kind 2 randomise knobs, 3 reset cables, 4 reset knobs and switches (never sent by the core)
//   kind 5 move the snapshot pad                      id = 0
//   kind 6 save a snapshot                            id = 0
#ifndef HZX_CORE_PRESENTER_H
#define HZX_CORE_PRESENTER_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  HZXUpdate_ParamNumber = 0,
  HZXUpdate_SnapshotsPosition = 1,
  HZXUpdate_SnapshotsStatus = 2,
  HZXUpdate_SnapshotsWrite = 3,
};

enum {
  HZX_UNDO_KIND_EDIT = 0,
  HZX_UNDO_KIND_RESET = 1,
  HZX_UNDO_KIND_RANDOMIZE_KNOBS = 2,
  HZX_UNDO_KIND_RESET_CABLES = 3,
  HZX_UNDO_KIND_RESET_KNOBS_AND_SWITCHES = 4,
  HZX_UNDO_KIND_CHANGE_SNAPSHOT_POSITION = 5,
  HZX_UNDO_KIND_SAVE_SNAPSHOT = 6,
};

typedef struct HZXUpdate_ParamNumber_Body {
  uint16_t param_id;
  double value;
  bool with_snapshots;
} HZXUpdate_ParamNumber_Body;

typedef struct HZXUpdate_SnapshotsPosition_Body {
  double x;
  double y;
} HZXUpdate_SnapshotsPosition_Body;

typedef struct HZXUpdate_SnapshotsStatus_Body {
  uint8_t status;
} HZXUpdate_SnapshotsStatus_Body;

typedef struct HZXUpdate_SnapshotsWrite_Body {
  uint8_t slot;
  uint8_t automatic;
} HZXUpdate_SnapshotsWrite_Body;

typedef struct HZXUpdate {
  uint8_t tag;
  union {
    HZXUpdate_ParamNumber_Body param_number;
    HZXUpdate_SnapshotsPosition_Body snapshots_position;
    HZXUpdate_SnapshotsStatus_Body snapshots_status;
    HZXUpdate_SnapshotsWrite_Body snapshots_write;
  };
} HZXUpdate;

typedef struct HZXUndoAction {
  uint8_t kind;
  uint16_t param_id;
} HZXUndoAction;

typedef struct CorePresenterSender {
  void (*present_update)(void* user_data, HZXUpdate update);
  void (*register_undo)(void* user_data, HZXUndoAction action);
  void* user_data;
} CorePresenterSender;

// Copies the three words of `table` into *sender.
void core_presenter_sender_connect(CorePresenterSender* sender, CorePresenterSender table);
// Sets all three words of *sender to zero.
void core_presenter_sender_disconnect(CorePresenterSender* sender);

#ifdef __cplusplus
}
#endif

#endif
