/*
 * Wraps the C++ engine in C functions that trade in opaque heap handles. A system hands out
 * registrars and configuration senders, whose calls become events posted to its mailboxes instead
 * of direct changes to its state. Node targets are made apart from the system: each owns a message
 * queue, a sender sharing that queue is registered under a path, and the owner then polls the
 * queue for messages. Arguments are checked before use, and calls that take something over release
 * it themselves, so callers must not free it again.
 */
#include "engine/remote/hzx_rc.h"

#include "engine/remote/Fatal.h"
#include "engine/remote/HZXRCSystem.h"
#include "engine/remote/MappingJson.h"
#include "engine/remote/RCLog.h"
#include "engine/remote/Utf8.h"

#include <cstring>
#include <string>

using namespace hzx::rc;

// Holds its own sending end, so the handle does not point back to the system that made it.
struct HZXRCTargetRegistrar {
  qrvn_message::MailboxSender<TargetRegistration> registrations;
};

// Three separate mailboxes, so posting order is kept by the caller only within one kind of event,
// not between a selection and a configuration change.
struct HZXRCConfigSender {
  qrvn_message::MailboxSender<SelectionEvent> selection;
  qrvn_message::MailboxSender<ConfigEvent> config;
  qrvn_message::MailboxSender<EndpointPermissionEvent> permission;
};

// The receiving side of a queue; the queue is created together with the handle, so it is never
// null in a new target.
struct HZXRCNodeTarget {
  NodeTargetSender queue = std::make_shared<NodeTargetQueue>();
};

// Shares the queue with its node target and with its clones; no messages are copied between them.
struct HZXRCMessageSender {
  NodeTargetSender queue;
};

namespace {

// Common start of both log lines for a refused mapping; the parser's reason is appended when there
// is one.
constexpr const char* kAddMappingFailure = "There was an error deserializing QuilletBuffer when adding a mapping";

}  // namespace

extern "C" {

void hzx_rc_system_create(HZXRCSystem** system, ContextPresenterReceiverInfo context, MidiPresenterReceiverInfo midi) {
  HZX_RC_REQUIRE_NON_NULL(system, "system");
  *system = new HZXRCSystem(context, midi, defaultSystemOptions());
}

// Deleting null does nothing in C++, which is why the plain free functions need no check.
void hzx_rc_system_free(HZXRCSystem* system) { delete system; }

bool hzx_rc_update(HZXRCSystem* system) {
  HZX_RC_REQUIRE_NON_NULL(system, "system");
  return system->update();
}

void hzx_rc_system_get_target_registrar(HZXRCSystem* system, HZXRCTargetRegistrar** registrar) {
  HZX_RC_REQUIRE_NON_NULL(system, "system");
  HZX_RC_REQUIRE_NON_NULL(registrar, "registrar");
  *registrar = new HZXRCTargetRegistrar{system->registrationSender()};
}

void hzx_rc_register_target(HZXRCTargetRegistrar* target_registrar, HZXRCMessageSender* sender, const char* path) {
  HZX_RC_REQUIRE_NON_NULL(target_registrar, "target_registrar");
  HZX_RC_REQUIRE_NON_NULL(sender, "sender");
  HZX_RC_REQUIRE_NON_NULL(path, "path");
  const std::string_view text(path, std::strlen(path));
  // Tested before the sender is taken apart, and before the path is copied into a registration.
  if (!isValidUtf8(text)) fatal("C-string passed in should be valid UTF-8");
  // The queue reference is moved out first, since the next line destroys the struct that held it.
  // From then on the caller's sender pointer is dangling.
  NodeTargetSender queue = std::move(sender->queue);
  delete sender;
  target_registrar->registrations.send_unchecked(TargetRegistration{std::string(text), std::move(queue)});
}

void hzx_rc_target_registrar_free(HZXRCTargetRegistrar* registrar) { delete registrar; }

void hzx_rc_node_target_create(HZXRCNodeTarget** node_target) {
  HZX_RC_REQUIRE_NON_NULL(node_target, "node_target");
  *node_target = new HZXRCNodeTarget();
}

void hzx_rc_node_target_free(HZXRCNodeTarget* node_target) {
  if (node_target == nullptr) return;
  // Senders may still share the queue, so deleting the handle need not destroy it. It is therefore
  // closed explicitly, and this has to happen while node_target still exists.
  node_target->queue->close();
  delete node_target;
}

void hzx_rc_node_target_get_message_sender(HZXRCNodeTarget* node_target, HZXRCMessageSender** sender) {
  HZX_RC_REQUIRE_NON_NULL(node_target, "node_target");
  HZX_RC_REQUIRE_NON_NULL(sender, "sender");
  *sender = new HZXRCMessageSender{node_target->queue};
}

// The clone is a second handle on the same queue. Each of the two is freed, or given to
// hzx_rc_register_target, on its own.
void hzx_rc_message_sender_clone(HZXRCMessageSender* sender, HZXRCMessageSender** clone) {
  HZX_RC_REQUIRE_NON_NULL(sender, "sender");
  HZX_RC_REQUIRE_NON_NULL(clone, "clone");
  *clone = new HZXRCMessageSender{sender->queue};
}

void hzx_rc_message_sender_free(HZXRCMessageSender* sender) { delete sender; }

HZXRCNodeTargetMessage hzx_rc_node_target_next_message(HZXRCNodeTarget* target) {
  HZX_RC_REQUIRE_NON_NULL(target, "target");
  // Zeroed up front, so an empty queue returns has_message false. Callers must test that flag,
  // because 0 is also a real address.
  HZXRCNodeTargetMessage result{};
  if (auto message = target->queue->next()) {
    result.address = message->address;
    result.message = message->message;
    result.has_message = true;
  }
  return result;
}

void hzx_rc_system_get_config_sender(HZXRCSystem* system, HZXRCConfigSender** config_sender) {
  HZX_RC_REQUIRE_NON_NULL(system, "system");
  HZX_RC_REQUIRE_NON_NULL(config_sender, "config_sender");
  *config_sender = new HZXRCConfigSender{system->selectionSender(), system->configSender(), system->permissionSender()};
}

void hzx_rc_config_sender_free(HZXRCConfigSender* config_sender) { delete config_sender; }

void hzx_rc_config_sender_set_selected_address(HZXRCConfigSender* config_sender, uint16_t address) {
  HZX_RC_REQUIRE_NON_NULL(config_sender, "config_sender");
  config_sender->selection.send_unchecked(SelectionEvent::select(address));
}

void hzx_rc_config_sender_clear_selected_address(HZXRCConfigSender* config_sender) {
  HZX_RC_REQUIRE_NON_NULL(config_sender, "config_sender");
  config_sender->selection.send_unchecked(SelectionEvent::clear());
}

void hzx_rc_config_sender_enable_midi_learn(HZXRCConfigSender* config_sender) {
  HZX_RC_REQUIRE_NON_NULL(config_sender, "config_sender");
  config_sender->config.send_unchecked(config::Learn{true});
}

void hzx_rc_config_sender_disable_midi_learn(HZXRCConfigSender* config_sender) {
  HZX_RC_REQUIRE_NON_NULL(config_sender, "config_sender");
  config_sender->config.send_unchecked(config::Learn{false});
}

void hzx_rc_config_sender_remove_mapping(HZXRCConfigSender* config_sender, uint64_t mapping_id) {
  HZX_RC_REQUIRE_NON_NULL(config_sender, "config_sender");
  config_sender->config.send_unchecked(config::RemoveMapping{mapping_id});
}

void hzx_rc_config_sender_remove_all_mappings(HZXRCConfigSender* config_sender) {
  HZX_RC_REQUIRE_NON_NULL(config_sender, "config_sender");
  config_sender->config.send_unchecked(config::RemoveAllMappings{});
}

void hzx_rc_config_sender_recreate_mapping(HZXRCConfigSender* config_sender, uint16_t address, uint8_t input_type) {
  HZX_RC_REQUIRE_NON_NULL(config_sender, "config_sender");
  // Posted ahead of the default mapping in the same mailbox; the other way round, the removal
  // would also cover the mapping just created.
  config_sender->config.send_unchecked(config::RemoveAddressMappings{address});
  // Input types count from 1 (0 is none); input kinds from 0.
  if (input_type >= 1 && input_type <= 3) {
    // Shifts the type down by one to get the kind: 1 becomes kind 0 and 3 becomes kind 2. The
    // range test above keeps 0 from wrapping and 4 from casting to a kind outside these three.
    config_sender->config.send_unchecked(
        config::DefaultMapping{static_cast<InputHandler::Kind>(input_type - 1), address});
  }
}

void hzx_rc_config_sender_add_mapping(HZXRCConfigSender* config_sender, QuilletBuffer mapping) {
  // Written out in place of the usual macro because the buffer already belongs to this call and
  // has to be released before the program stops.
  if (config_sender == nullptr) {
    quillet_buffer_free(mapping);
    fatal("assertion failed: !config_sender.is_null()");
  }
  // Either condition alone is enough to refuse, so the string below is never built from a null
  // pointer.
  if (mapping.len == 0 || mapping.ptr == nullptr) {
    quillet_buffer_free(mapping);
    log::error(log::kSystemTarget, kAddMappingFailure);
    return;
  }
  // Copies the bytes, so the buffer can be freed at once and the later returns need no cleanup.
  std::string text(reinterpret_cast<const char*>(mapping.ptr), mapping.len);
  quillet_buffer_free(mapping);
  auto read = json::readMappingForAdding(text);
  // The result is either an error or an optional mapping; returning here makes the std::get below
  // certain to find the second.
  if (auto* error = std::get_if<json::ReadError>(&read)) {
    log::error(log::kSystemTarget, std::string(kAddMappingFailure) + ": " + error->description);
    return;
  }
  // A mapping that no output form accepts is dropped without a report.
  auto& addressed = std::get<std::optional<MappingAddressed>>(read);
  if (addressed) config_sender->config.send_unchecked(config::AddMapping{*addressed});
}

void hzx_rc_config_sender_allow_endpoint(HZXRCConfigSender* config_sender, int32_t endpoint_id) {
  HZX_RC_REQUIRE_NON_NULL(config_sender, "config_sender");
  config_sender->permission.send_unchecked(EndpointPermissionEvent{EndpointPermissionEvent::Kind::Allow, endpoint_id});
}

void hzx_rc_config_sender_deny_endpoint(HZXRCConfigSender* config_sender, int32_t endpoint_id) {
  HZX_RC_REQUIRE_NON_NULL(config_sender, "config_sender");
  config_sender->permission.send_unchecked(EndpointPermissionEvent{EndpointPermissionEvent::Kind::Deny, endpoint_id});
}

void context_presenter_sender_connect(ContextPresenterSender* sender, ContextPresenterReceiverInfo info) {
  HZX_RC_REQUIRE_NON_NULL(sender, "sender");
  sender->info = info;
}

void context_presenter_sender_disconnect(ContextPresenterSender* sender) {
  HZX_RC_REQUIRE_NON_NULL(sender, "sender");
  // Replaces the whole record with a value-initialised one, so nothing of the earlier connection
  // remains.
  sender->info = ContextPresenterReceiverInfo{};
}

void midi_presenter_sender_connect(MidiPresenterSender* sender, MidiPresenterReceiverInfo info) {
  HZX_RC_REQUIRE_NON_NULL(sender, "sender");
  sender->info = info;
}

void midi_presenter_sender_disconnect(MidiPresenterSender* sender) {
  HZX_RC_REQUIRE_NON_NULL(sender, "sender");
  sender->info = MidiPresenterReceiverInfo{};
}

}  // extern "C"
