/*
 * Joins two facts about a control path that may arrive in either order, its address and its
 * sender. Each arrival updates the path's entry and then tries to complete it, so whichever comes
 * second fills the target table.
 */
#include "engine/remote/NodeDispatcher.h"

namespace hzx::rc {

NodeDispatcher::NodeDispatcher(qrvn_message::Mailbox<TargetRegistration> registrations)
    : registrations_(std::move(registrations)) {}

void NodeDispatcher::recordAddress(const AddressSpaceChange& change) {
  entries_[change.info.path].address = change.info.address;
  insert_target_if_registration_complete(change.info.path);
}

void NodeDispatcher::applyRegistrations() {
  registration_buffer_.clear();
  registrations_.fetch_all(registration_buffer_);
  for (TargetRegistration& registration : registration_buffer_) {
    // A path outside the address space gets an entry that never completes.
    entries_[registration.path].sender = std::move(registration.sender);
    // Only the sender was moved out, so the path is still intact here.
    insert_target_if_registration_complete(registration.path);
  }
  registration_buffer_.clear();
}

void NodeDispatcher::insert_target_if_registration_complete(const std::string& path) {
  auto found = entries_.find(path);
  if (found == entries_.end() || !found->second.address || !found->second.sender) return;
  const std::uint16_t address = *found->second.address;
  // Address 5 on an empty table makes six slots; those not yet filled stay null, meaning no
  // target.
  if (targets_.size() <= address) targets_.resize(static_cast<std::size_t>(address) + 1);
  targets_[address] = found->second.sender;
}

}  // namespace hzx::rc
