/*
 * Gives the two ends of one signal channel separate heap handles. The receiver creates the channel
 * and each sender copies its shared pointer, so the channel lives until the last handle is freed,
 * whichever end goes first. Waiting turns the seconds into an absolute steady-clock deadline for
 * the channel.
 */
#include "engine/core/hzx_signal.h"

#include "engine/core/SignalChannel.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

struct HZXSignalRx {
  std::shared_ptr<hzx_signal::SignalChannel> channel;
};

struct HZXSignalTx {
  std::shared_ptr<hzx_signal::SignalChannel> channel;
};

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::fflush(stderr);
  std::abort();
}

void requireRx(const HZXSignalRx* rx) {
  if (rx == nullptr) {
    fail("assertion failed: !rx.is_null()");
  }
}

}  // namespace

extern "C" {

HZXSignalRx* hzx_signal_rx_create(void) { return new HZXSignalRx{std::make_shared<hzx_signal::SignalChannel>()}; }

void hzx_signal_rx_free(HZXSignalRx* rx) { delete rx; }

HZXSignalTx* hzx_signal_tx_create(HZXSignalRx* rx) {
  requireRx(rx);
  return new HZXSignalTx{rx->channel};
}

void hzx_signal_tx_free(HZXSignalTx* tx) { delete tx; }

void hzx_signal_tx_send(HZXSignalTx* tx) {
  if (tx == nullptr) {
    fail("assertion failed: !tx.is_null()");
  }
  // After the receiver is freed nobody consumes: the signal is discarded with the channel.
  tx->channel->send();
}

bool hzx_signal_rx_check(HZXSignalRx* rx) {
  requireRx(rx);
  return rx->channel->tryConsume();
}

void hzx_signal_rx_wait_timeout(HZXSignalRx* rx, uint64_t seconds) {
  requireRx(rx);
  using namespace std::chrono;
  const auto now = steady_clock::now();
  const auto nowNs = static_cast<uint64_t>(duration_cast<nanoseconds>(now.time_since_epoch()).count());
  constexpr uint64_t kNsPerSecond = 1'000'000'000ULL;
  // Dividing the remaining room avoids a multiplication that could itself overflow. With nowNs at
  // 5,000,000,000 the largest accepted timeout is 18,446,744,068 seconds.
  if (seconds > (std::numeric_limits<uint64_t>::max() - nowNs) / kNsPerSecond) {
    fail("overflow when adding duration to instant");
  }
  const uint64_t deadlineNs = nowNs + seconds * kNsPerSecond;
  const uint64_t clockMax = static_cast<uint64_t>(std::numeric_limits<nanoseconds::rep>::max());
  // The clock counts in signed 64 bits, so a sum that fits unsigned may still be too large. A
  // timeout of 10,000,000,000 seconds is accepted above but exceeds clockMax, and becomes the
  // latest representable time.
  const auto deadline = deadlineNs > clockMax
                            ? steady_clock::time_point::max()
                            : steady_clock::time_point(nanoseconds(static_cast<nanoseconds::rep>(deadlineNs)));
  rx->channel->waitUntil(deadline);
}

}  // extern "C"
