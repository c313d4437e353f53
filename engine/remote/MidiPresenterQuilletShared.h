// The MIDI protocol's presenter over the MIDI presenter sender it shares with the system: mapping
// changes go out as mapping JSON in QuilletBuffers that pass to the receiver.
#pragma once

#include "engine/remote/PresenterSenders.h"
#include "engine/remote/ProtocolMidiPresenter.h"

#include <memory>
#include <string_view>

namespace hzx::rc {

class MidiPresenterQuilletShared : public ProtocolMidiPresenter {
 public:
  explicit MidiPresenterQuilletShared(std::shared_ptr<MidiPresenterSender> sender) : sender_(std::move(sender)) {}

  void mappings_added(const std::map<std::uint64_t, MappingAddressed>& added) override;
  void mappings_removed(const std::set<std::uint64_t>& removed) override;
  void learn_mode_enabled() override { sender_->learn_mode_enabled(); }
  void learn_mode_disabled() override { sender_->learn_mode_disabled(); }
  void selected_address_set(std::uint16_t, std::uint8_t) override {}

 private:
  std::shared_ptr<MidiPresenterSender> sender_;
};

// A QuilletBuffer holding `text`; stops the program when no buffer can be made (the JSON of these
// records always serialises, so this is a programming or out-of-memory error).
QuilletBuffer bufferFromJson(std::string_view text);

}  // namespace hzx::rc
