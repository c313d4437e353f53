/*
 * Keeps the set of MIDI mappings in step with user events, learned input and the address space,
 * and runs incoming messages through it. An update applies configuration events first and MIDI
 * messages second, so a learn switch or new mapping already counts for messages fetched in the
 * same update. Changes to the store gather in one shared batch, which is reported to the presenter
 * and emptied before the next use. Loaded mappings whose path is unknown wait in a pending table
 * until an address space change names that path.
 */
#include "engine/remote/ProtocolMidi.h"

#include "engine/remote/RCLog.h"

namespace hzx::rc {
namespace {

// The default mapping of event 4: the input kind on channel 0 (controller 0, note 60), driving
// the address's kind of output, range 0 to 1.
Output defaultOutput(InputHandler::Kind kind, std::uint8_t capabilities) {
  InputHandler input;
  switch (kind) {
    case InputHandler::Kind::ControlChange: input = InputHandler::controlChange(0, 0); break;
    case InputHandler::Kind::NoteToGate: input = InputHandler::noteToGate(0, 60); break;
    case InputHandler::Kind::PitchBend: input = InputHandler::pitchBend(0); break;
  }
  // Capabilities other than exactly Gate lead to a number output.
  if (capabilities == static_cast<std::uint8_t>(MessageKind::Gate)) return Output::gate(input);
  return Output::number(input, 0.0, 1.0);
}

// Note on and note off give the same input, so releasing a key can be learned just as pressing it
// can. Clock messages carry nothing to map and give none.
std::optional<InputHandler> learnableInput(const MessageData& message) {
  switch (message.kind) {
    case MessageData::Kind::ControlChange: return InputHandler::controlChange(message.channel, message.data1);
    case MessageData::Kind::NoteOn:
    case MessageData::Kind::NoteOff: return InputHandler::noteToGate(message.channel, message.data1);
    case MessageData::Kind::PitchBend: return InputHandler::pitchBend(message.channel);
    case MessageData::Kind::Clock: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// The store is used without a null check and must be present; the message sources, presenter and
// callbacks are each tested before use.
ProtocolMidi::ProtocolMidi(Parts parts)
    : config_events_(std::move(parts.config_events)),
      learn_debounce_(parts.learn_debounce),
      storage_(std::move(parts.storage)),
      midi_messages_(std::move(parts.midi_messages)),
      presenter_(std::move(parts.presenter)),
      save_(std::move(parts.save)),
      changed_(std::move(parts.changed)),
      clock_(parts.clock ? std::move(parts.clock) : Clock([] { return std::chrono::steady_clock::now(); })) {
  config_buffer_.reserve(16);
  message_buffer_.reserve(128);
}

void ProtocolMidi::update(const AddressSpace& space, std::vector<AddressedMessage>& outputs) {
  bool modified = applyConfigEvents(space);
  // The call stands on the left of the || because the other order would skip the MIDI messages
  // whenever an event had changed a mapping.
  modified = handleMidiMessages(outputs) || modified;
  // One report per update, holding what the events and learn changed together.
  if (modified && changed_) changed_(mappingsByPath(space));
}

bool ProtocolMidi::applyConfigEvents(const AddressSpace& space) {
  config_buffer_.clear();
  if (config_events_) config_events_->fetch_all(config_buffer_);
  if (config_buffer_.empty()) return false;
  batch_.clear();
  for (ConfigEvent& event : config_buffer_) applyConfigEvent(space, event, batch_);
  config_buffer_.clear();
  // Has to be read before the presenter call, which empties the batch. A mapping added and removed
  // in the same batch still counts as modified, though the presenter hears nothing of it.
  const bool modified = !batch_.empty();
  update_presenter_mappings_modified(batch_);
  return modified;
}

bool ProtocolMidi::handleMidiMessages(std::vector<AddressedMessage>& outputs) {
  message_buffer_.clear();
  if (midi_messages_) midi_messages_->fetch_all(message_buffer_);
  if (message_buffer_.empty()) return false;

  if (learn_mode_) {
    // Without a selected address there is nothing to learn for, and the messages are dropped; they
    // do not drive existing mappings while learn mode is on.
    if (selected_kind_ == kSelectionNone) {
      message_buffer_.clear();
      return false;
    }
    batch_.clear();
    for (const MessageData& message : message_buffer_) learnFrom(message, batch_);
    const bool modified = !batch_.empty();
    update_presenter_mappings_modified(batch_);
    message_buffer_.clear();
    return modified;
  }

  // Playing messages leaves the mapping set as it is, hence the false result below.
  for (const MessageData& message : message_buffer_) storage_->handle_message(message, outputs);
  message_buffer_.clear();
  return false;
}

void ProtocolMidi::applyConfigEvent(const AddressSpace& space, ConfigEvent& event, MappingChanges& batch) {
  if (auto* learn = std::get_if<config::Learn>(&event)) {
    // Set before the presenter is told, and even when there is no presenter.
    learn_mode_ = learn->on;
    if (presenter_) learn->on ? presenter_->learn_mode_enabled() : presenter_->learn_mode_disabled();
  } else if (auto* remove = std::get_if<config::RemoveMapping>(&event)) {
    storage_->remove_mapping(remove->identifier, batch);
  } else if (auto* removeAddress = std::get_if<config::RemoveAddressMappings>(&event)) {
    storage_->remove_mappings_with_address(removeAddress->address, batch);
  } else if (std::holds_alternative<config::RemoveAllMappings>(event)) {
    storage_->remove_all_mappings(batch);
  } else if (auto* defaultMapping = std::get_if<config::DefaultMapping>(&event)) {
    auto info = space.info_for_address(defaultMapping->address);
    // An address without a control is skipped quietly here, unlike the explicit add below, which
    // logs an error.
    if (!info) return;
    storage_->add_mapping(MappingAddressed{defaultOutput(defaultMapping->input, info->capabilities), info->address},
                          batch);
  } else if (auto* add = std::get_if<config::AddMapping>(&event)) {
    // A mapping for an address no control has could never move anything and would be reported
    // to the user interface as if it did: refuse it.
    if (!space.info_for_address(add->mapping.address)) {
      log::error(log::kProtocolTarget, "MIDI Mapping for address " + std::to_string(add->mapping.address) +
                                           " not added: no control has that address");
      return;
    }
    storage_->add_mapping(add->mapping, batch);
  } else if (auto* load = std::get_if<config::LoadMappings>(&event)) {
    for (PathMapping& mapping : load->mappings) loadMapping(space, mapping, batch);
  }
}

void ProtocolMidi::loadMapping(const AddressSpace& space, PathMapping& mapping, MappingChanges& batch) {
  auto info = space.info_for_path(mapping.path);
  if (!info) {
    // A later load for the same path replaces the waiting one, so a path has at most one pending
    // mapping. The kind of output cannot be checked until the path has an address.
    pending_.insert_or_assign(std::move(mapping.path), mapping.output);
    return;
  }
  // A gate mapping is refused for a number address and the other way round; the rest of the load
  // continues.
  if (!mapping.output.fits(info->capabilities)) {
    log::error(log::kProtocolTarget, "MIDI Mapping at path " + mapping.path +
                                         " not loaded, did not match expected capabilities: " +
                                         messageKindName(info->capabilities));
    return;
  }
  storage_->add_mapping(MappingAddressed{mapping.output, info->address}, batch);
}

void ProtocolMidi::learnFrom(const MessageData& message, MappingChanges& batch) {
  auto input = learnableInput(message);
  if (!input) return;
  // The debounce compares the times at which updates handle messages, not their arrival times.
  const auto now = clock_();
  // The first learned message has no earlier time and passes. With a debounce of 250 ms, one
  // handled 250 ms after the last accepted one is ignored and one at 251 ms is taken. Ignored
  // messages do not move the stored time, so a steady stream of controller changes still gets
  // through once per interval.
  if (last_learn_time_ && now - *last_learn_time_ <= learn_debounce_) return;
  last_learn_time_ = now;
  // The caller has ruled out the selection kind for none, so what is not a gate here is treated as
  // a number.
  const Output output = selected_kind_ == static_cast<std::uint8_t>(MessageKind::Gate)
                            ? Output::gate(*input)
                            : Output::number(*input, 0.0, 1.0);
  storage_->add_mapping(MappingAddressed{output, selected_address_}, batch);
}

void ProtocolMidi::update_presenter_mappings_modified(MappingChanges& batch) {
  if (!presenter_) {
    batch.clear();
    return;
  }
  // A mapping added and removed within one batch is never reported.
  for (auto it = batch.added.begin(); it != batch.added.end();) {
    // Two adds for one address in a batch show why: identifiers 7 and 8 are added and 7 is removed
    // by the replacement. Erasing 7 from both sides leaves only 8 to report. A removed identifier
    // from an earlier batch has no partner in added and stays.
    if (batch.removed.erase(it->first) > 0) {
      it = batch.added.erase(it);
    } else {
      ++it;
    }
  }
  if (!batch.added.empty()) presenter_->mappings_added(batch.added);
  if (!batch.removed.empty()) presenter_->mappings_removed(batch.removed);
  batch.clear();
}

void ProtocolMidi::set_selection(std::uint16_t address, std::uint8_t kind) {
  // Learn reads this pair when messages are handled, so a new selection applies from the next
  // update on.
  selected_address_ = address;
  selected_kind_ = kind;
  if (presenter_) presenter_->selected_address_set(address, kind);
}

void ProtocolMidi::handle_address_space_changes(const std::vector<AddressSpaceChange>& changes) {
  for (const AddressSpaceChange& change : changes) {
    auto pending = pending_.find(change.info.path);
    if (pending == pending_.end()) continue;
    const Output output = pending->second;
    // The entry leaves the table before the kind check, so a mapping that does not fit is dropped
    // instead of waiting for another change. The output was copied first because erasing
    // invalidates the iterator.
    pending_.erase(pending);
    if (!output.fits(change.info.capabilities)) continue;
    batch_.clear();
    storage_->add_mapping(MappingAddressed{output, change.info.address}, batch_);
    // Reported for each change separately, as this runs outside an update and its shared batch.
    update_presenter_mappings_modified(batch_);
  }
}

void ProtocolMidi::cleanup(const AddressSpace& space) {
  if (save_taken_) return;
  // Marked before the callback runs, so a repeated cleanup returns early and saves nothing twice.
  save_taken_ = true;
  SaveCallback save = std::move(save_);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  save_ = nullptr;

  if (save) save(mappingsByPath(space));
}

std::vector<PathMapping> ProtocolMidi::mappingsByPath(const AddressSpace& space) const {
  std::vector<PathMapping> all;
  for (auto& [identifier, mapping] : storage_->all_mappings()) {
    auto info = space.info_for_address(mapping.address);
    if (info) all.push_back(PathMapping{std::move(info->path), mapping.output});
  }
  // Pending mappings are included so that a save keeps those whose control never appeared.
  for (auto& [path, output] : pending_) all.push_back(PathMapping{path, output});
  return all;
}

}  // namespace hzx::rc
