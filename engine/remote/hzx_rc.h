// The flat interface of the remote-control engine, the only way the object layer reaches it.
//
// Conventions: a function that makes a handle stores it through the caller's pointer (the first
// argument of hzx_rc_system_create, the last of the others) and returns nothing; a null handle or
// path is a programming error that stops the program with an assertion message; every free
// function accepts null. The message sender given to hzx_rc_register_target and the buffer given
// to hzx_rc_config_sender_add_mapping are taken over by the call. Strings and buffers the engine
// hands out are freed by the receiver (hzx_string_free, quillet_buffer_free).
//
// Threads: hzx_rc_system_create on the main thread; hzx_rc_update and hzx_rc_system_free on the
// render queue, never at once. Configuration senders, registrars and message senders may be used
// from any thread (they only post into queues); posts after the system's release are dropped.
#ifndef HZX_RC_H
#define HZX_RC_H

#include "engine/core/hzx_records.h"
#include "engine/remote/HZXRCMessage.h"
#include "engine/remote/PresenterReceiverInfo.h"

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HZXRCSystem HZXRCSystem;                    // the engine
typedef struct HZXRCTargetRegistrar HZXRCTargetRegistrar;  // a sending end of the registration queue
typedef struct HZXRCConfigSender HZXRCConfigSender;        // sending ends of the configuration mailboxes
typedef struct HZXRCNodeTarget HZXRCNodeTarget;            // a queue of at most 300 addressed messages
typedef struct HZXRCMessageSender HZXRCMessageSender;      // a sending end of one node target's queue
typedef struct ContextPresenterSender ContextPresenterSender;
typedef struct MidiPresenterSender MidiPresenterSender;

// The result of hzx_rc_node_target_next_message. Without a message every field is 0.
typedef struct HZXRCNodeTargetMessage {
  uint16_t address;
  HZXRCMessage message;
  bool has_message;
} HZXRCNodeTargetMessage;

// System. The 103 address announcements arrive through context.address_registered before
// create returns. free runs the protocols' cleanup (the mappings are saved once); handles obtained
// from the system stay valid and are freed separately.
void hzx_rc_system_create(HZXRCSystem** system, ContextPresenterReceiverInfo context, MidiPresenterReceiverInfo midi);
void hzx_rc_system_free(HZXRCSystem* system);
// One update; true when the protocols produced at least one addressed message this step.
bool hzx_rc_update(HZXRCSystem* system);

// Registrar and node targets. Registering takes the message sender over; the registration takes
// effect at the next update. A node target lives independently of any system.
void hzx_rc_system_get_target_registrar(HZXRCSystem* system, HZXRCTargetRegistrar** registrar);
void hzx_rc_register_target(HZXRCTargetRegistrar* target_registrar, HZXRCMessageSender* sender, const char* path);
void hzx_rc_target_registrar_free(HZXRCTargetRegistrar* registrar);
void hzx_rc_node_target_create(HZXRCNodeTarget** node_target);
void hzx_rc_node_target_free(HZXRCNodeTarget* node_target);
void hzx_rc_node_target_get_message_sender(HZXRCNodeTarget* node_target, HZXRCMessageSender** sender);
void hzx_rc_message_sender_clone(HZXRCMessageSender* sender, HZXRCMessageSender** clone);
void hzx_rc_message_sender_free(HZXRCMessageSender* sender);
// Takes the oldest queued message without waiting.
HZXRCNodeTargetMessage hzx_rc_node_target_next_message(HZXRCNodeTarget* target);

// Configuration sender.
void hzx_rc_system_get_config_sender(HZXRCSystem* system, HZXRCConfigSender** config_sender);
void hzx_rc_config_sender_free(HZXRCConfigSender* config_sender);
void hzx_rc_config_sender_set_selected_address(HZXRCConfigSender* config_sender, uint16_t address);
void hzx_rc_config_sender_clear_selected_address(HZXRCConfigSender* config_sender);
void hzx_rc_config_sender_enable_midi_learn(HZXRCConfigSender* config_sender);
void hzx_rc_config_sender_disable_midi_learn(HZXRCConfigSender* config_sender);
void hzx_rc_config_sender_remove_mapping(HZXRCConfigSender* config_sender, uint64_t mapping_id);
void hzx_rc_config_sender_remove_all_mappings(HZXRCConfigSender* config_sender);
// Removes the address's mappings; then, for input type 1 control change, 2 note to gate or
// 3 pitch bend, creates that input's default mapping for the address (0 and others: removal only).
void hzx_rc_config_sender_recreate_mapping(HZXRCConfigSender* config_sender, uint16_t address, uint8_t input_type);
// One mapping object as JSON; the buffer is taken over and freed in every case. A buffer that is
// empty or does not read as a mapping is refused with a logged reason and posts nothing.
void hzx_rc_config_sender_add_mapping(HZXRCConfigSender* config_sender, QuilletBuffer mapping);
void hzx_rc_config_sender_allow_endpoint(HZXRCConfigSender* config_sender, int32_t endpoint_id);
void hzx_rc_config_sender_deny_endpoint(HZXRCConfigSender* config_sender, int32_t endpoint_id);

// Presenter senders (the system's own are filled at creation; the object layer calls none).
void context_presenter_sender_connect(ContextPresenterSender* sender, ContextPresenterReceiverInfo info);
void context_presenter_sender_disconnect(ContextPresenterSender* sender);
void midi_presenter_sender_connect(MidiPresenterSender* sender, MidiPresenterReceiverInfo info);
void midi_presenter_sender_disconnect(MidiPresenterSender* sender);

#ifdef __cplusplus
}
#endif

#endif
