/*
 * Wires the remote-control engine together and runs its update cycle. The constructor makes the
 * queues, hands their receiving ends to the members that drain them, announces the addresses,
 * starts MIDI input if a client can be made and queues the stored mappings for the protocol. Other
 * threads reach a running system by posting into those queues. Each update drains permissions,
 * endpoint events and selections, lets the protocols append to outputs_, then thins that list and
 * delivers it to the node targets. The process-wide defaults sit behind a mutex and are copied
 * into the options a system is built with.
 */
#include "engine/remote/HZXRCSystem.h"

#include "engine/core/HZXStringCopy.h"
#include "engine/remote/MidiPresenterQuilletShared.h"
#include "engine/remote/RCLog.h"
#include "engine/remote/SimpleStorage.h"
#include "platform/alsa/AlsaMidiClient.h"

#include <mutex>

namespace hzx::rc {
namespace {

struct Defaults {
  std::mutex mutex;
  vexel::midi::MidiClientFactory factory = &vexel::midi::createAlsaMidiClient;
  std::shared_ptr<MappingPersistence> persistence;
};

// Built on first use, so the defaults are ready even if a setter runs during the static
// initialisation of another file.
Defaults& defaults() {
  static Defaults instance;
  return instance;
}

// Copying can fail, for example on text with a NUL byte inside. The fallback's copy is
// dereferenced without a check, so pass a literal that is known to copy.
HZXString stringOr(std::string_view text, std::string_view fallback) {
  if (auto copy = hzx_utils::c_api::string::copy_from_str(text)) return *copy;
  return *hzx_utils::c_api::string::copy_from_str(fallback);
}

}  // namespace

// Copies under the lock, so a later setter call does not change options already handed out.
SystemOptions defaultSystemOptions() {
  std::lock_guard lock(defaults().mutex);
  SystemOptions options;
  options.midi_client_factory = defaults().factory;
  options.persistence = defaults().persistence;
  return options;
}

void setDefaultMidiClientFactory(vexel::midi::MidiClientFactory factory) {
  std::lock_guard lock(defaults().mutex);
  defaults().factory = std::move(factory);
}

void setDefaultMappingPersistence(std::shared_ptr<MappingPersistence> persistence) {
  std::lock_guard lock(defaults().mutex);
  defaults().persistence = std::move(persistence);
}

}  // namespace hzx::rc

using namespace hzx::rc;
using qrvn_message::Mailbox;

// Creation step 1: every queue, made before the members that keep their ends.
struct HZXRCSystem::Queues {
  // In each pair, first is the receiving end and second the sending end.
  Mailbox<SelectionEvent>::Pair selection = Mailbox<SelectionEvent>::unbounded();
  Mailbox<EndpointPermissionEvent>::Pair permission = Mailbox<EndpointPermissionEvent>::unbounded();
  Mailbox<MessageData>::Pair midi_messages = Mailbox<MessageData>::bounded(kMidiQueueCapacity);
  Mailbox<ConfigEvent>::Pair config = Mailbox<ConfigEvent>::unbounded();
  Mailbox<TargetRegistration>::Pair registration = Mailbox<TargetRegistration>::unbounded();
};

HZXRCSystem::HZXRCSystem(ContextPresenterReceiverInfo context, MidiPresenterReceiverInfo midi, SystemOptions options)
    : HZXRCSystem(context, midi, std::move(options), Queues{}) {}

// Members are initialised in the order the header declares them, not the order written here:
// changes_ must exist before address_space_ fills it, and context_presenter_ before presenter_
// copies it.
HZXRCSystem::HZXRCSystem(ContextPresenterReceiverInfo context, MidiPresenterReceiverInfo midi, SystemOptions options,
                         Queues queues)
    : address_space_(changes_),  // step 4: the 103 fixed paths, in table order
      selection_sender_(queues.selection.second),
      config_sender_(queues.config.second),
      permission_sender_(queues.permission.second),
      dispatcher_(std::move(queues.registration.first)),  // step 2
      selections_(std::move(queues.selection.first)),
      context_presenter_(std::make_shared<ContextPresenterSender>()),
      presenter_(context_presenter_),
      midi_presenter_(std::make_shared<MidiPresenterSender>()),
      registration_sender_(queues.registration.second),
      persistence_(std::move(options.persistence)) {
  // Step 3: the presenter senders, unchanged.
  context_presenter_->info = context;
  midi_presenter_->info = midi;

  // Step 5: the dispatcher learns every address.
  for (const AddressSpaceChange& change : changes_) dispatcher_.recordAddress(change);

  // Step 6: the only announcement of the addresses, on the creating thread.
  for (const AddressSpaceChange& change : changes_) {
    // A path that cannot be copied loses only its announcement; the dispatcher has recorded the
    // address above and the protocols still receive it below.
    auto path = hzx_utils::c_api::string::copy_from_str(change.info.path);
    if (!path) {
      log::error(log::kSystemTarget, "Address Registered with a Nul-byte in it");
      continue;
    }
    context_presenter_->address_registered(change.info.address, *path);
  }

  // Step 7: the MIDI client; without it the system runs on without MIDI input.
  auto endpoints = Mailbox<MidiEndpointEvent>::bounded(kMidiQueueCapacity);
  std::unique_ptr<vexel::midi::MidiClient> client;
  if (options.midi_client_factory) {
    // The callback runs outside the update cycle, so it owns a copy of the sender and touches no
    // member of the system. Notifications that give no event are dropped.
    auto endpointSender = endpoints.second;
    int status = 0;
    client = options.midi_client_factory(
        kMidiClientName, kMidiInputPortName,
        [endpointSender](const vexel::midi::MidiNotification& notification) {
          if (auto event = event_from_notification(notification)) endpointSender.send_unchecked(std::move(*event));
        },
        status);
  }
  if (!client) {
    log::error(log::kSystemTarget, "Could not initialize MIDI System.");
  } else {
    // The notification callback is already installed when the present endpoints are listed, so no
    // gap opens between the two. Both use the same queue and are handled by applyEndpointEvents.
    for (MidiEndpointEvent& event : presentEndpointEvents(*client)) endpoints.second.send_unchecked(std::move(event));
    auto messageSender = queues.midi_messages.second;
    // The first argument is ignored, so the messages of all connected sources merge into one
    // queue.
    auto handler = std::make_shared<const MidiMessageHandler>(
        [messageSender](std::int32_t, const MessageData& message) { messageSender.send_unchecked(message); });
    resources_ = std::make_unique<Resources>(Resources{
        {}, std::move(endpoints.first), std::move(queues.permission.first), std::move(client), nullptr});
    // The connection takes a raw pointer to the client, so the client is stored in resources_
    // first and must outlive it.
    resources_->connection = std::make_unique<MidiInputConnection>(resources_->client.get(), std::move(handler));
  }

  // Step 8: the MIDI protocol.
  ProtocolMidi::Parts parts;
  parts.storage = std::make_unique<SimpleStorage>();
  parts.presenter = std::make_unique<MidiPresenterQuilletShared>(midi_presenter_);
  parts.config_events = std::make_unique<Mailbox<ConfigEvent>>(std::move(queues.config.first));
  parts.midi_messages = std::make_unique<Mailbox<MessageData>>(std::move(queues.midi_messages.first));
  parts.learn_debounce = options.learn_debounce;
  parts.clock = std::move(options.clock);
  // The system writes only while store_writes_ holds: a stored file that exists but failed to load
  // must survive the run.
  if (persistence_) {
    // The flag is read at each call, not captured, so the value step 9 sets later still takes
    // effect.
    parts.save = [this](std::vector<PathMapping> mappings) {
      if (store_writes_) persistence_->save(std::move(mappings));
    };
    parts.changed = [this](std::vector<PathMapping> mappings) {
      if (store_writes_) persistence_->changed(std::move(mappings));
    };
  }
  protocols_.push_back(std::make_unique<ProtocolMidi>(std::move(parts)));
  for (auto& protocol : protocols_) protocol->handle_address_space_changes(changes_);

  // Step 9: the stored mappings, applied by the protocol's first update.
  if (persistence_) {
    auto loaded = persistence_->load();
    if (auto* mappings = std::get_if<std::vector<PathMapping>>(&loaded)) {
      // Outside senders can be obtained only once the constructor has returned, so this is the
      // first event in the queue and later configuration changes apply on top of it.
      config_sender_.send_unchecked(config::LoadMappings{std::move(*mappings)});
    } else {
      const auto& failure = std::get<MappingLoadFailure>(loaded);
      log::warn(log::kSystemTarget, "MIDI Mappings not loaded: " + failure.text);
      store_writes_ = failure.overwrite_allowed;
    }
  }

  // Step 10.
  changes_.clear();
  changes_.shrink_to_fit();
  selection_buffer_.reserve(16);
  outputs_.reserve(256);
  coalesced_.reserve(256);
  // One flag for each 16-bit address, 0 to 65535, so dispatch() can index by address directly.
  // Between dispatches all flags are false.
  number_seen_.assign(65536, false);
}

// Cleanup must run in the body, while address_space_, persistence_ and store_writes_, which the
// save callbacks reach through this, are still alive.
HZXRCSystem::~HZXRCSystem() {
  for (auto& protocol : protocols_) protocol->cleanup(address_space_);
}

bool HZXRCSystem::update() {
  applyPermissions();
  applyEndpointEvents();
  applySelections();
  // Selections are applied before this call, so the protocols work with the newest one.
  for (auto& protocol : protocols_) protocol->update(address_space_, outputs_);
  // Taken before dispatch() empties the list. Registrations are applied between the two, so a
  // target registered since the last update already receives this step's messages.
  const bool produced = !outputs_.empty();
  dispatcher_.applyRegistrations();
  if (produced) dispatch();
  return produced;
}

void HZXRCSystem::applyPermissions() {
  if (!resources_) return;
  permission_buffer_.clear();
  resources_->permissions.fetch_all(permission_buffer_);
  for (const EndpointPermissionEvent& event : permission_buffer_) {
    // The outcome of add_source and remove_source is ignored: an id naming no present source
    // simply stays allowed and connects when the source appears.
    if (event.kind == EndpointPermissionEvent::Kind::Allow) {
      // The set filters repeats: Allow 7, Allow 7, Deny 7, Deny 7 causes one add_source and one
      // remove_source.
      if (resources_->allowed.insert(event.id).second) resources_->connection->add_source(event.id);
    } else if (resources_->allowed.erase(event.id) > 0) {
      resources_->connection->remove_source(event.id);
    }
  }
  permission_buffer_.clear();
}

void HZXRCSystem::applyEndpointEvents() {
  if (!resources_) return;
  endpoint_buffer_.clear();
  resources_->endpoint_events.fetch_all(endpoint_buffer_);
  for (const MidiEndpointEvent& event : endpoint_buffer_) {
    if (event.kind != 0) continue;  // destinations are not used
    const bool added = event.type == MidiEndpointEvent::Type::Added;
    if (resources_->allowed.count(event.id) != 0) {
      // A removed source stays allowed, so it is reconnected when it returns.
      added ? resources_->connection->add_source(event.id) : resources_->connection->remove_source(event.id);
    }
    // The user interface is told of a source whether or not it is allowed; permission decides only
    // the connection.
    if (added) {
      midi_presenter_->endpoint_added(stringOr(event.name, "Unnamed Endpoint"), event.id);
    } else {
      midi_presenter_->endpoint_removed(event.id);
    }
  }
  endpoint_buffer_.clear();
}

void HZXRCSystem::applySelections() {
  selections_.fetch_all(selection_buffer_);
  for (const SelectionEvent& event : selection_buffer_) {
    std::uint8_t kind = kSelectionNone;
    // A select of address 5 is stored as 0x00050001 and gives 5 here; a clear gives 0, paired with
    // kSelectionNone.
    const std::uint16_t address = event.address();
    if (event.isSelect()) {
      // A select of an address the space does not know keeps kSelectionNone and is then handled as
      // a clear.
      if (auto info = address_space_.info_for_address(address)) kind = info->capabilities;
    }
    for (auto& protocol : protocols_) protocol->set_selection(address, kind);
    if (kind == kSelectionNone) {
      presenter_.selected_address_cleared();
    } else {
      presenter_.address_selected(address);
    }
  }
  selection_buffer_.clear();
}

void HZXRCSystem::dispatch() {
  // Within one update each address receives only the last Number message produced for it, while
  // every Gate message survives, all in the order produced.
  coalesced_.clear();
  // Walking backwards makes the first Number met for an address its latest. With outputs 5=0.1,
  // 9=gate on, 5=0.7, this keeps 0.7 and the gate and skips 0.1; the second backward walk restores
  // the order, gate first, then 0.7.
  for (auto it = outputs_.rbegin(); it != outputs_.rend(); ++it) {
    if (isNumber(it->message)) {
      if (number_seen_[it->address]) continue;
      number_seen_[it->address] = true;
    }
    coalesced_.push_back(*it);
  }
  for (auto it = coalesced_.rbegin(); it != coalesced_.rend(); ++it) {
    // Each address flagged above has an entry in coalesced_, so this resets every flag without
    // sweeping all 65536.
    number_seen_[it->address] = false;
    // A message whose address has no target is dropped, not held for a later update.
    if (NodeTargetQueue* target = dispatcher_.target(it->address)) target->send(*it);
  }
  coalesced_.clear();
  outputs_.clear();
}
