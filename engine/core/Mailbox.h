// The receiving end of a multi-producer queue of messages of one type; one consuming loop drains
// it once per cycle with fetch_all. Made together with its first sender, bounded or unbounded as
// the maker chooses. Movable, not copyable; only its one consumer calls fetch_all.
#pragma once

#include "engine/core/MailboxQueue.h"
#include "engine/core/MailboxSender.h"
#include "engine/core/MessageSource.h"

#include <cassert>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace qrvn_message {

template <typename T>
class Mailbox final : public MessageSource<T> {
 public:
  using Pair = std::pair<Mailbox<T>, MailboxSender<T>>;

  // A mailbox that holds at most `capacity` (at least 1) waiting messages; surplus sends are dropped.
  static Pair bounded(std::size_t capacity) {
    assert(capacity > 0 && "a bounded mailbox needs a capacity of at least 1");
    return make(capacity == 0 ? 1 : capacity);
  }

  // A mailbox that never drops a message while its receiving end lives.
  static Pair unbounded() { return make(MailboxQueue<T>::kUnbounded); }

  Mailbox(Mailbox&& other) noexcept = default;
  Mailbox& operator=(Mailbox&& other) noexcept {
    if (this != &other) {
      close();
      queue_ = std::move(other.queue_);
    }
    return *this;
  }
  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;
  ~Mailbox() override { close(); }

  void fetch_all(std::vector<T>& out) override {
    if (queue_) {
      queue_->drain(out);
    }
  }

  // Another sending end of this mailbox.
  MailboxSender<T> sender() const { return MailboxSender<T>(queue_); }

 private:
  explicit Mailbox(std::shared_ptr<MailboxQueue<T>> queue) : queue_(std::move(queue)) {}

  static Pair make(std::size_t capacity) {
    auto queue = std::make_shared<MailboxQueue<T>>(capacity);
    MailboxSender<T> first(queue);
    return Pair(Mailbox<T>(std::move(queue)), std::move(first));
  }

  void close() {
    if (queue_) {
      queue_->closeReceiver();
      queue_.reset();
    }
  }

  std::shared_ptr<MailboxQueue<T>> queue_;
};

}  // namespace qrvn_message
