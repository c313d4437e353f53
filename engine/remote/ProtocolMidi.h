// The MIDI protocol: once per update it applies the configuration events the user interface
// posted, reports every change of the mapping set, and turns the MIDI messages that arrived since
// the last update into addressed messages through the mapping store or, in learn mode, into a new
// mapping for the selected address. Gives loaded mappings their address when their path is
// registered, reports the whole set by path after every update that added or removed mappings,
// and hands every mapping once to the save callback at cleanup. Runs on the thread
// that runs the system; its mailboxes are the only ways in from other threads.
#pragma once

#include "engine/core/MessageSource.h"
#include "engine/remote/ConfigEvent.h"
#include "engine/remote/MappingStorage.h"
#include "engine/remote/Protocol.h"
#include "engine/remote/ProtocolMidiPresenter.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace hzx::rc {

class ProtocolMidi : public Protocol {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Takes the list of every mapping by its path; called at most once.
  using SaveCallback = std::function<void(std::vector<PathMapping>)>;
  // Takes the same list after an update that added or removed mappings.
  using ChangeCallback = std::function<void(std::vector<PathMapping>)>;

  struct Parts {
    std::unique_ptr<MappingStorage> storage;
    std::unique_ptr<ProtocolMidiPresenter> presenter;  // may be null: changes are then discarded
    std::unique_ptr<qrvn_message::MessageSource<ConfigEvent>> config_events;
    std::unique_ptr<qrvn_message::MessageSource<MessageData>> midi_messages;
    std::chrono::milliseconds learn_debounce{250};
    SaveCallback save;  // may be empty
    ChangeCallback changed;  // may be empty
    Clock clock;        // the steady clock unless set
  };

  explicit ProtocolMidi(Parts parts);

  void update(const AddressSpace& space, std::vector<AddressedMessage>& outputs) override;
  void cleanup(const AddressSpace& space) override;
  void set_selection(std::uint16_t address, std::uint8_t kind) override;
  void handle_address_space_changes(const std::vector<AddressSpaceChange>& changes) override;

  bool learning() const { return learn_mode_; }
  const MappingStorage& storage() const { return *storage_; }
  std::size_t pendingCount() const { return pending_.size(); }

 private:
  // Each answers whether it added or removed mappings.
  bool applyConfigEvents(const AddressSpace& space);
  bool handleMidiMessages(std::vector<AddressedMessage>& outputs);
  void applyConfigEvent(const AddressSpace& space, ConfigEvent& event, MappingChanges& batch);
  void loadMapping(const AddressSpace& space, PathMapping& mapping, MappingChanges& batch);
  void learnFrom(const MessageData& message, MappingChanges& batch);
  void update_presenter_mappings_modified(MappingChanges& batch);
  // Every mapping by its path: the stored ones whose address has a path, then the pending ones.
  std::vector<PathMapping> mappingsByPath(const AddressSpace& space) const;

  std::vector<ConfigEvent> config_buffer_;
  std::unique_ptr<qrvn_message::MessageSource<ConfigEvent>> config_events_;
  std::chrono::milliseconds learn_debounce_;
  std::optional<std::chrono::steady_clock::time_point> last_learn_time_;
  std::unique_ptr<MappingStorage> storage_;
  std::unordered_map<std::string, Output> pending_;  // loaded mappings whose path has no address yet
  std::vector<MessageData> message_buffer_;
  std::unique_ptr<qrvn_message::MessageSource<MessageData>> midi_messages_;
  std::unique_ptr<ProtocolMidiPresenter> presenter_;
  SaveCallback save_;
  ChangeCallback changed_;
  bool save_taken_ = false;
  std::uint16_t selected_address_ = 0;
  std::uint8_t selected_kind_ = kSelectionNone;
  bool learn_mode_ = false;
  Clock clock_;
  MappingChanges batch_;  // reused by every update
};

}  // namespace hzx::rc
