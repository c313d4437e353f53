// The system's context presenter over the context presenter sender it shares with the creation
// code: tells the user interface which address is selected. Called during update.
#pragma once

#include "engine/remote/PresenterSenders.h"

#include <memory>

namespace hzx::rc {

class HZXRCPresenter {
 public:
  explicit HZXRCPresenter(std::shared_ptr<ContextPresenterSender> sender) : sender_(std::move(sender)) {}

  void address_selected(std::uint16_t address) { sender_->address_selected(address); }
  // The user interface clears its own selection; nothing is sent.
  void selected_address_cleared() {}

 private:
  std::shared_ptr<ContextPresenterSender> sender_;
};

}  // namespace hzx::rc
