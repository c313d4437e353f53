#include "engine/core/SignalChannel.h"

#include <cerrno>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace hzx_signal {

namespace {

std::uint32_t* word(std::atomic<std::uint32_t>& a) { return reinterpret_cast<std::uint32_t*>(&a); }

// FUTEX_WAIT's relative timeout runs on the monotonic clock.
void futexWait(std::atomic<std::uint32_t>& a, std::uint32_t expected, std::chrono::nanoseconds timeout) {
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(timeout.count() / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(timeout.count() % 1'000'000'000);
  syscall(SYS_futex, word(a), FUTEX_WAIT_PRIVATE, expected, &ts, nullptr, 0);
}

void futexWakeOne(std::atomic<std::uint32_t>& a) { syscall(SYS_futex, word(a), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }

}  // namespace

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t), "futex word must be a plain 32-bit int");

void SignalChannel::send() {
  std::uint32_t current = pending_.load(std::memory_order_relaxed);
  // Saturate rather than wrap: four billion unconsumed signals are as good as one more.
  while (current != UINT32_MAX &&
         !pending_.compare_exchange_weak(current, current + 1, std::memory_order_seq_cst, std::memory_order_relaxed)) {
  }
  if (sleepers_.load(std::memory_order_seq_cst) != 0) {
    futexWakeOne(pending_);
  }
}

bool SignalChannel::tryConsume() {
  std::uint32_t current = pending_.load(std::memory_order_acquire);
  while (current != 0) {
    if (pending_.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
      return true;
    }
  }
  return false;
}

void SignalChannel::waitUntil(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (tryConsume()) {
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return;
    }
    sleepers_.fetch_add(1, std::memory_order_seq_cst);
    // A send between tryConsume and here changed the word from 0, so the wait returns at once.
    futexWait(pending_, 0, deadline - now);
    sleepers_.fetch_sub(1, std::memory_order_seq_cst);
  }
}

}  // namespace hzx_signal
