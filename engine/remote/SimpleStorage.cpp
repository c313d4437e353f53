/*
 * Stores mappings in a vector and finds the ones a message drives through a sorted index of input
 * keys. The index holds positions in that vector, so a change to the vector must be followed by a
 * rebuild or a clear before the next message is handled. Adding and removing record identifiers in
 * the caller's change set, which may already hold earlier changes.
 */
#include "engine/remote/SimpleStorage.h"

#include <algorithm>

namespace hzx::rc {
namespace {

// Input kind, channel and controller or note in one number: kind * 2048 + channel * 128 + number.
std::uint16_t inputKey(InputHandler::Kind kind, std::uint8_t channel, std::uint8_t number) {
  // Sixteen channels of 128 numbers fill the 2048 values of one kind, so keys of different kinds
  // cannot meet. Channel 2 with number 60 lies 2 * 128 + 60 = 316 above the start of its kind.
  return static_cast<std::uint16_t>(static_cast<unsigned>(kind) * 2048u + (channel & 0x0Fu) * 128u + (number & 0x7Fu));
}

std::optional<std::uint16_t> messageKey(const MessageData& message) {
  switch (message.kind) {
    case MessageData::Kind::ControlChange:
      return inputKey(InputHandler::Kind::ControlChange, message.channel, message.data1);
    case MessageData::Kind::NoteOn:
    case MessageData::Kind::NoteOff:
      // Note on and note off share a key because one note mapping needs both to open and close its
      // gate.
      return inputKey(InputHandler::Kind::NoteToGate, message.channel, message.data1);
    case MessageData::Kind::PitchBend:
      // Pitch bend has no number, so 0 is used here and in the index alike; the two must agree for
      // a match.
      return inputKey(InputHandler::Kind::PitchBend, message.channel, 0);
    case MessageData::Kind::Clock:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

void SimpleStorage::handle_message(const MessageData& message, std::vector<AddressedMessage>& outputs) {
  const auto key = messageKey(message);
  if (!key) return;  // clock drives no mapping
  // Position 0 is the smallest second value, so the search lands on the first entry with this key,
  // and the loop walks on until the key changes.
  auto it = std::lower_bound(index_.begin(), index_.end(), std::pair<std::uint16_t, std::uint32_t>{*key, 0});
  for (; it != index_.end() && it->first == *key; ++it) {
    // Taken by reference because handling may update run-time state kept in the mapping, such as a
    // threshold's last gate.
    Stored& stored = mappings_[it->second];
    if (auto produced = stored.runtime.handle(message)) {
      outputs.push_back(AddressedMessage{*produced, stored.runtime.address});
    }
  }
}

void SimpleStorage::rebuildIndex() {
  index_.clear();
  index_.reserve(mappings_.size());
  for (std::uint32_t i = 0; i < mappings_.size(); ++i) {
    const InputHandler& input = mappings_[i].runtime.input;
    const std::uint8_t number = input.kind == InputHandler::Kind::PitchBend ? 0 : input.number;
    // Channels and numbers beyond their ranges match no decoded message.
    if (input.channel > 15 || number > 127) continue;
    index_.emplace_back(inputKey(input.kind, input.channel, number), i);
  }
  // Pairs sort by key and then by position, which gives both the binary search and the store order
  // among mappings with equal keys.
  std::sort(index_.begin(), index_.end());
}

void SimpleStorage::add_mapping(const MappingAddressed& mapping, MappingChanges& changes) {
  // The replaced mapping's identifier goes into the same change set, so one add can report both a
  // removal and an addition.
  remove_mappings_with_address(mapping.address, changes);
  const std::uint64_t identifier = next_identifier_++;
  mappings_.push_back(Stored{identifier, MappingRuntime::from(mapping)});
  changes.added[identifier] = mapping;
  rebuildIndex();
}

std::vector<std::pair<std::uint64_t, MappingAddressed>> SimpleStorage::all_mappings() const {
  std::vector<std::pair<std::uint64_t, MappingAddressed>> all;
  all.reserve(mappings_.size());
  for (const Stored& stored : mappings_) {
    // A mapping whose transforms match no output form is left out of the list, though it remains
    // stored.
    if (auto output = stored.runtime.output()) {
      all.emplace_back(stored.identifier, MappingAddressed{*output, stored.runtime.address});
    }
  }
  return all;
}

void SimpleStorage::remove_mapping(std::uint64_t identifier, MappingChanges& changes) {
  std::erase_if(mappings_, [&](const Stored& stored) {
    if (stored.identifier != identifier) return false;
    changes.removed.insert(identifier);
    return true;
  });
  // Erasing shifts later mappings down, which makes the old positions wrong. An unknown identifier
  // leaves the changes as they were.
  rebuildIndex();
}

void SimpleStorage::remove_all_mappings(MappingChanges& changes) {
  for (const Stored& stored : mappings_) changes.removed.insert(stored.identifier);
  // Identifiers are collected before the clear; the counter is not reset, so new mappings get
  // fresh ones.
  mappings_.clear();
  index_.clear();
}

std::vector<MappingAddressed> SimpleStorage::remove_mappings_with_address(std::uint16_t address,
                                                                          MappingChanges& changes) {
  std::vector<MappingAddressed> removed;
  std::erase_if(mappings_, [&](const Stored& stored) {
    if (stored.runtime.address != address) return false;
    changes.removed.insert(stored.identifier);
    if (auto output = stored.runtime.output()) removed.push_back(MappingAddressed{*output, address});
    return true;
  });
  rebuildIndex();
  return removed;
}

}  // namespace hzx::rc
