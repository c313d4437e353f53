// The store of a run's mappings, under identifiers that count from 0 in every run and are never
// stored. Belongs to the MIDI protocol; render queue (and the creating / releasing thread).
#pragma once

#include "engine/remote/HZXRCMessage.h"
#include "engine/remote/MessageData.h"
#include "engine/remote/Output.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace hzx::rc {

// What one batch of store operations changed, for the user interface.
struct MappingChanges {
  std::map<std::uint64_t, MappingAddressed> added;
  std::set<std::uint64_t> removed;

  bool empty() const { return added.empty() && removed.empty(); }
  void clear() {
    added.clear();
    removed.clear();
  }
};

class MappingStorage {
 public:
  virtual ~MappingStorage() = default;
  // Appends one addressed message for every stored mapping the message drives.
  virtual void handle_message(const MessageData& message, std::vector<AddressedMessage>& outputs) = 0;
  // Replaces the address's mapping, if any, by a new one under a fresh identifier.
  virtual void add_mapping(const MappingAddressed& mapping, MappingChanges& changes) = 0;
  // Every stored mapping that has an output form, in store order.
  virtual std::vector<std::pair<std::uint64_t, MappingAddressed>> all_mappings() const = 0;
  virtual void remove_mapping(std::uint64_t identifier, MappingChanges& changes) = 0;
  virtual void remove_all_mappings(MappingChanges& changes) = 0;
  // Answers the removed mappings that have an output form.
  virtual std::vector<MappingAddressed> remove_mappings_with_address(std::uint16_t address, MappingChanges& changes) = 0;
};

}  // namespace hzx::rc
