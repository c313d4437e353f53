// The mapping store: identifier -> stored mapping, in the order the mappings were added (which is
// identifier order). An address has at most one mapping; a new one replaces the old. Handling a
// message allocates nothing apart from growing the caller's output list, and looks only at the
// mappings whose input names the message's kind, channel and controller or note (an index rebuilt
// whenever the set of mappings changes), in store order.
#pragma once

#include "engine/remote/MappingRuntime.h"
#include "engine/remote/MappingStorage.h"

namespace hzx::rc {

class SimpleStorage : public MappingStorage {
 public:
  void handle_message(const MessageData& message, std::vector<AddressedMessage>& outputs) override;
  void add_mapping(const MappingAddressed& mapping, MappingChanges& changes) override;
  std::vector<std::pair<std::uint64_t, MappingAddressed>> all_mappings() const override;
  void remove_mapping(std::uint64_t identifier, MappingChanges& changes) override;
  void remove_all_mappings(MappingChanges& changes) override;
  std::vector<MappingAddressed> remove_mappings_with_address(std::uint16_t address, MappingChanges& changes) override;

  std::size_t size() const { return mappings_.size(); }
  std::uint64_t next_identifier() const { return next_identifier_; }

 private:
  struct Stored {
    std::uint64_t identifier;
    MappingRuntime runtime;
  };

  void rebuildIndex();

  std::uint64_t next_identifier_ = 0;  // identifiers are never reused within a run
  std::vector<Stored> mappings_;       // ascending identifiers
  // (input key, position in mappings_), sorted: the mappings one message can drive.
  std::vector<std::pair<std::uint16_t, std::uint32_t>> index_;
};

}  // namespace hzx::rc
