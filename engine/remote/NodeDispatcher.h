// Knows which node target receives the messages of each address: paths get their address from
// the address space and their sender from target registrations, and a path whose entry holds both
// is complete and enters the target table. One address has at most one target, the one registered
// last. Runs on the thread that runs the system.
#pragma once

#include "engine/core/Mailbox.h"
#include "engine/remote/AddressSpace.h"
#include "engine/remote/NodeTargetQueue.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace hzx::rc {

// A node target's message sender registered under its control path.
struct TargetRegistration {
  std::string path;
  NodeTargetSender sender;
};

class NodeDispatcher {
 public:
  explicit NodeDispatcher(qrvn_message::Mailbox<TargetRegistration> registrations);

  // Records the address of a registered path (creation).
  void recordAddress(const AddressSpaceChange& change);
  // Applies every pending registration, oldest first.
  void applyRegistrations();
  void insert_target_if_registration_complete(const std::string& path);

  // The target of an address, or null.
  NodeTargetQueue* target(std::uint16_t address) const {
    return address < targets_.size() ? targets_[address].get() : nullptr;
  }

 private:
  struct Entry {
    NodeTargetSender sender;
    std::optional<std::uint16_t> address;
  };

  qrvn_message::Mailbox<TargetRegistration> registrations_;
  std::vector<TargetRegistration> registration_buffer_;
  std::unordered_map<std::string, Entry> entries_;
  std::vector<NodeTargetSender> targets_;  // indexed by address
};

}  // namespace hzx::rc
