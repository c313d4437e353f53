// A sending end of a mailbox. Copying (or clone()) makes another sending end of the same queue.
// Any thread may send, several at once, on one sender or on copies.
#pragma once

#include "engine/core/MailboxQueue.h"

#include <memory>
#include <utility>

namespace qrvn_message {

template <typename T>
class MailboxSender {
 public:
  explicit MailboxSender(std::shared_ptr<MailboxQueue<T>> queue) : queue_(std::move(queue)) {}

  MailboxSender clone() const { return MailboxSender(*this); }

  // Offers the message without waiting. It is dropped silently when the mailbox is bounded and
  // full, when its receiving end is gone, or when this sender was moved from.
  void send_unchecked(T message) const {
    if (queue_) {
      queue_->send(std::move(message));
    }
  }

 private:
  std::shared_ptr<MailboxQueue<T>> queue_;
};

}  // namespace qrvn_message
