// The queue one Mailbox and all its MailboxSenders share; it lives until the last of them is gone.
// Sending is lock-free and never waits: a message offered to a full bounded queue, or after the
// receiving end is gone, is dropped (its resources released at once).
//
// Order: each message takes a ticket from one counter as it is sent, and the consumer hands each
// drained batch out in ticket order. Messages of one producer therefore arrive in the order sent,
// and sends that follow one another across threads arrive in that order too.
#pragma once

#include <concurrentqueue.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qrvn_message {

template <typename T>
class MailboxQueue {
 public:
  static constexpr std::size_t kUnbounded = 0;
  static constexpr std::size_t kDrainStep = 256;  // messages taken per bulk dequeue

  // capacity: the most messages waiting at once, or kUnbounded.
  explicit MailboxQueue(std::size_t capacity)
      : capacity_(capacity), queue_(capacity == kUnbounded ? 32 * moodycamel::ConcurrentQueueDefaultTraits::BLOCK_SIZE
                                                           : capacity + moodycamel::ConcurrentQueueDefaultTraits::BLOCK_SIZE) {}

  MailboxQueue(const MailboxQueue&) = delete;
  MailboxQueue& operator=(const MailboxQueue&) = delete;

  void send(T&& message) {
    if (!receiverAlive_.load(std::memory_order_acquire)) {
      return;
    }
    if (capacity_ != kUnbounded && pending_.fetch_add(1, std::memory_order_acq_rel) >= capacity_) {
      pending_.fetch_sub(1, std::memory_order_acq_rel);
      return;
    }
    const std::uint64_t ticket = nextTicket_.fetch_add(1, std::memory_order_relaxed);
    queue_.enqueue(Entry{ticket, std::move(message)});
  }

  // Consumer only. `scratch` is the consumer's reused batch storage.
  void drain(std::vector<T>& out) {
    scratch_.clear();
    while (queue_.try_dequeue_bulk(std::back_inserter(scratch_), kDrainStep) != 0) {
    }
    if (scratch_.empty()) {
      return;
    }
    if (capacity_ != kUnbounded) {
      pending_.fetch_sub(scratch_.size(), std::memory_order_acq_rel);
    }
    const auto byTicket = [](const Entry& a, const Entry& b) { return a.ticket < b.ticket; };
    if (!std::is_sorted(scratch_.begin(), scratch_.end(), byTicket)) {
      std::sort(scratch_.begin(), scratch_.end(), byTicket);
    }
    out.reserve(out.size() + scratch_.size());
    for (Entry& e : scratch_) {
      out.push_back(std::move(e.message));
    }
    scratch_.clear();
  }

  // Called once by the receiving end as it goes: later sends are dropped, queued ones released.
  void closeReceiver() {
    receiverAlive_.store(false, std::memory_order_release);
    Entry entry;
    while (queue_.try_dequeue(entry)) {
    }
    scratch_.clear();
    scratch_.shrink_to_fit();
  }

 private:
  struct Entry {
    std::uint64_t ticket = 0;
    T message{};
  };

  const std::size_t capacity_;
  std::atomic<bool> receiverAlive_{true};
  std::atomic<std::size_t> pending_{0};
  std::atomic<std::uint64_t> nextTicket_{0};
  moodycamel::ConcurrentQueue<Entry> queue_;
  std::vector<Entry> scratch_;  // consumer only
};

}  // namespace qrvn_message
