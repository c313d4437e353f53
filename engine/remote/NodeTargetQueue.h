// The queue of one node target: at most 300 addressed messages waiting, written by the system's
// update and read one at a time by the object layer. Neither end waits; a write into a full queue
// or into the queue of a freed node target is dropped silently. Shared by the node target and
// every message sender made from it; lives until the last of them is gone.
#pragma once

#include "engine/remote/HZXRCMessage.h"

#include <concurrentqueue.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>

namespace hzx::rc {

class NodeTargetQueue {
 public:
  static constexpr std::size_t kCapacity = 300;

  NodeTargetQueue() : queue_(kCapacity + moodycamel::ConcurrentQueueDefaultTraits::BLOCK_SIZE) {}

  // Never waits; false when the message was dropped (full or closed).
  bool send(const AddressedMessage& message) {
    if (closed_.load(std::memory_order_acquire)) return false;
    if (pending_.fetch_add(1, std::memory_order_acq_rel) >= kCapacity) {
      pending_.fetch_sub(1, std::memory_order_acq_rel);
      return false;
    }
    queue_.enqueue(message);
    return true;
  }

  // The oldest waiting message, or none. Messages of one writer come out in the order written.
  std::optional<AddressedMessage> next() {
    AddressedMessage message{};
    if (!queue_.try_dequeue(message)) return std::nullopt;
    pending_.fetch_sub(1, std::memory_order_acq_rel);
    return message;
  }

  // The node target went: later writes are dropped.
  void close() { closed_.store(true, std::memory_order_release); }

 private:
  std::atomic<bool> closed_{false};
  std::atomic<std::size_t> pending_{0};
  moodycamel::ConcurrentQueue<AddressedMessage> queue_;
};

// A sending end of a node target's queue; copies feed the same queue.
using NodeTargetSender = std::shared_ptr<NodeTargetQueue>;

}  // namespace hzx::rc
