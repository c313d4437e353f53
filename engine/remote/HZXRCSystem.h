// The remote-control engine behind the flat interface: the address space, the configuration
// mailboxes, the MIDI input, the MIDI protocol, the node dispatcher and the two presenters.
// Created on the main thread; update and release run on the render queue, one at a time. It
// starts no thread of its own: the MIDI client's thread only decodes and posts into queues of 100.
#pragma once

#include "engine/core/Mailbox.h"
#include "engine/remote/ConfigEvent.h"
#include "engine/remote/HZXRCPresenter.h"
#include "engine/remote/MappingPersistence.h"
#include "engine/remote/MidiEndpointEvent.h"
#include "engine/remote/MidiInputConnection.h"
#include "engine/remote/NodeDispatcher.h"
#include "engine/remote/PresenterSenders.h"
#include "engine/remote/ProtocolMidi.h"
#include "engine/remote/VexelAddressSpace.h"

#include <memory>
#include <unordered_set>

namespace hzx::rc {

// Low 16 bits: 1 select, 0 clear. High 16 bits: the address of a select.
struct SelectionEvent {
  std::uint32_t value = 0;

  static SelectionEvent select(std::uint16_t address) { return {(static_cast<std::uint32_t>(address) << 16) | 1u}; }
  static SelectionEvent clear() { return {0}; }
  bool isSelect() const { return (value & 0xFFFF) == 1; }
  std::uint16_t address() const { return static_cast<std::uint16_t>(value >> 16); }
};

struct EndpointPermissionEvent {
  enum class Kind : std::uint8_t { Allow = 0, Deny = 1 };
  Kind kind = Kind::Allow;
  std::int32_t id = 0;
};

inline constexpr const char* kMidiClientName = "Quorvane CoreMidi Client";
inline constexpr const char* kMidiInputPortName = "Quorvane MIDI Input Port";
inline constexpr std::size_t kMidiQueueCapacity = 100;

// What the system is built with. The flat interface uses defaultSystemOptions().
struct SystemOptions {
  vexel::midi::MidiClientFactory midi_client_factory;  // empty: no MIDI input
  std::shared_ptr<MappingPersistence> persistence;     // null: nothing loaded or saved
  ProtocolMidi::Clock clock;                           // the steady clock unless set
  std::chrono::milliseconds learn_debounce{250};
};

// The process-wide defaults: the ALSA sequencer client, and the persistence installed with
// setDefaultMappingPersistence (none unless installed). Set these before creating a system.
SystemOptions defaultSystemOptions();
void setDefaultMidiClientFactory(vexel::midi::MidiClientFactory factory);
void setDefaultMappingPersistence(std::shared_ptr<MappingPersistence> persistence);

}  // namespace hzx::rc

struct HZXRCSystem {
 public:
  HZXRCSystem(ContextPresenterReceiverInfo context, MidiPresenterReceiverInfo midi, hzx::rc::SystemOptions options);
  // Runs every protocol's cleanup (the mappings are saved once), then releases the members.
  ~HZXRCSystem();
  HZXRCSystem(const HZXRCSystem&) = delete;
  HZXRCSystem& operator=(const HZXRCSystem&) = delete;

  // One step; true when the protocols produced at least one addressed message.
  bool update();

  // Sending ends for configuration senders and registrars (any thread).
  qrvn_message::MailboxSender<hzx::rc::SelectionEvent> selectionSender() const { return selection_sender_; }
  qrvn_message::MailboxSender<hzx::rc::ConfigEvent> configSender() const { return config_sender_; }
  qrvn_message::MailboxSender<hzx::rc::EndpointPermissionEvent> permissionSender() const { return permission_sender_; }
  qrvn_message::MailboxSender<hzx::rc::TargetRegistration> registrationSender() const { return registration_sender_; }

  bool hasMidi() const { return resources_ != nullptr; }
  const hzx::rc::AddressSpace& addressSpace() const { return address_space_; }

 private:
  struct Resources {
    std::unordered_set<std::int32_t> allowed;
    qrvn_message::Mailbox<hzx::rc::MidiEndpointEvent> endpoint_events;
    qrvn_message::Mailbox<hzx::rc::EndpointPermissionEvent> permissions;
    std::unique_ptr<vexel::midi::MidiClient> client;
    std::unique_ptr<hzx::rc::MidiInputConnection> connection;  // released before the client
  };

  struct Queues;
  HZXRCSystem(ContextPresenterReceiverInfo context, MidiPresenterReceiverInfo midi, hzx::rc::SystemOptions options,
              Queues queues);

  void applyPermissions();
  void applyEndpointEvents();
  void applySelections();
  void dispatch();

  std::vector<hzx::rc::AddressSpaceChange> changes_;  // only during creation
  hzx::rc::VexelAddressSpace address_space_;
  qrvn_message::MailboxSender<hzx::rc::SelectionEvent> selection_sender_;
  qrvn_message::MailboxSender<hzx::rc::ConfigEvent> config_sender_;
  qrvn_message::MailboxSender<hzx::rc::EndpointPermissionEvent> permission_sender_;
  hzx::rc::NodeDispatcher dispatcher_;
  std::vector<hzx::rc::SelectionEvent> selection_buffer_;
  qrvn_message::Mailbox<hzx::rc::SelectionEvent> selections_;
  std::shared_ptr<ContextPresenterSender> context_presenter_;
  hzx::rc::HZXRCPresenter presenter_;
  std::vector<std::unique_ptr<hzx::rc::Protocol>> protocols_;
  std::vector<hzx::rc::AddressedMessage> outputs_;
  std::shared_ptr<MidiPresenterSender> midi_presenter_;
  std::unique_ptr<Resources> resources_;
  qrvn_message::MailboxSender<hzx::rc::TargetRegistration> registration_sender_;
  std::shared_ptr<hzx::rc::MappingPersistence> persistence_;
  bool store_writes_ = true;  // false after a load that must leave the stored file as it is

  // Reused by every update.
  std::vector<hzx::rc::EndpointPermissionEvent> permission_buffer_;
  std::vector<hzx::rc::MidiEndpointEvent> endpoint_buffer_;
  std::vector<hzx::rc::AddressedMessage> coalesced_;
  std::vector<bool> number_seen_;  // by address, during coalescing
};
