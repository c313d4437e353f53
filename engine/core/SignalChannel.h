// The shared state behind one wake-up signal pair: a count of pending signals and a futex word
// the receiver sleeps on. Senders only add to the count (lock-free) and wake the receiver when it
// sleeps; it lives until the receiver and every sender are gone.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace hzx_signal {

class SignalChannel {
 public:
  // Adds one signal and wakes a sleeping receiver.
  void send();
  // Consumes one pending signal; false when none is pending.
  bool tryConsume();
  // Consumes one signal, sleeping until one arrives or `deadline` (monotonic) passes.
  void waitUntil(std::chrono::steady_clock::time_point deadline);

 private:
  std::atomic<std::uint32_t> pending_{0};  // the futex word
  std::atomic<std::uint32_t> sleepers_{0};
};

}  // namespace hzx_signal
