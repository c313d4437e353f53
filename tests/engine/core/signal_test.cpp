/*
 * Checks a counting signal between threads, made of a receiver handle and sender handles created
 * from it. A send adds one signal, and a check or a wait takes one away, so what is left over
 * shows whether signals were merged or lost. Timed cases compare a steady clock with wide limits,
 * so that a slow machine does not fail them. Both kinds of handle are freed by hand, and a sender
 * may outlive its receiver.
 */
#include "engine/core/hzx_signal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using Clock = std::chrono::steady_clock;

TEST(Signal, signalsAreCountedNotMerged) {
  HZXSignalRx* rx = hzx_signal_rx_create();
  HZXSignalTx* tx = hzx_signal_tx_create(rx);
  EXPECT_FALSE(hzx_signal_rx_check(rx));
  hzx_signal_tx_send(tx);
  hzx_signal_tx_send(tx);
  // Two sends allow two successful checks. The third check finds the count at zero.
  EXPECT_TRUE(hzx_signal_rx_check(rx));
  EXPECT_TRUE(hzx_signal_rx_check(rx));
  EXPECT_FALSE(hzx_signal_rx_check(rx));
  hzx_signal_tx_free(tx);
  hzx_signal_rx_free(rx);
}

TEST(Signal, waitWithoutSenderReturnsAfterTheTimeout) {
  HZXSignalRx* rx = hzx_signal_rx_create();
  const auto start = Clock::now();
  // The timeout is in seconds. With no sender in existence the wait must still last its full time
  // and not end early.
  hzx_signal_rx_wait_timeout(rx, 1);
  const auto waited = Clock::now() - start;
  // One millisecond below the full second leaves room for rounding.
  EXPECT_GE(waited, std::chrono::milliseconds(999));
  EXPECT_LT(waited, std::chrono::seconds(3));
  hzx_signal_rx_free(rx);
}

TEST(Signal, pendingSignalEndsTheWaitAtOnceAndIsConsumed) {
  HZXSignalRx* rx = hzx_signal_rx_create();
  HZXSignalTx* tx = hzx_signal_tx_create(rx);
  hzx_signal_tx_send(tx);
  const auto start = Clock::now();
  hzx_signal_rx_wait_timeout(rx, 10);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
  // The wait itself took the signal, so none is left for the check.
  EXPECT_FALSE(hzx_signal_rx_check(rx));
  hzx_signal_tx_free(tx);
  hzx_signal_rx_free(rx);
}

TEST(Signal, zeroTimeoutReturnsAtOnce) {
  HZXSignalRx* rx = hzx_signal_rx_create();
  const auto start = Clock::now();
  hzx_signal_rx_wait_timeout(rx, 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << "a zero timeout must not wait for a signal";
  hzx_signal_rx_free(rx);
}

TEST(Signal, waitWakesAsSoonAsAnotherThreadSends) {
  HZXSignalRx* rx = hzx_signal_rx_create();
  HZXSignalTx* tx = hzx_signal_tx_create(rx);
  const auto start = Clock::now();
  std::thread sender([tx] {
    // The pause lets the receiver enter its wait first. If it is late, the signal is already
    // counted and the wait still ends early.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    hzx_signal_tx_send(tx);
  });
  hzx_signal_rx_wait_timeout(rx, 10);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << "the wait must end at the signal, not the deadline";
  sender.join();
  EXPECT_FALSE(hzx_signal_rx_check(rx));
  hzx_signal_tx_free(tx);
  hzx_signal_rx_free(rx);
}

TEST(Signal, manySendersNoSignalLost) {
  HZXSignalRx* rx = hzx_signal_rx_create();
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([rx] {
      // Senders are created on four threads from the same receiver, so creation is tested under
      // contention as well as sending.
      HZXSignalTx* tx = hzx_signal_tx_create(rx);
      for (int i = 0; i < 1000; ++i) hzx_signal_tx_send(tx);
      hzx_signal_tx_free(tx);
    });
  }
  int received = 0;
  // Each wait takes one signal, so 4 × 1000 sends are matched by 4000 waits and the check
  // afterwards must find none.
  while (received < 4000) {
    hzx_signal_rx_wait_timeout(rx, 5);
    ++received;
  }
  for (auto& s : senders) s.join();
  EXPECT_FALSE(hzx_signal_rx_check(rx));
  // Freed after the joins, because the threads create their senders from rx.
  hzx_signal_rx_free(rx);
}

TEST(Signal, sendAfterTheReceiverIsFreedIsDiscarded) {
  HZXSignalRx* rx = hzx_signal_rx_create();
  HZXSignalTx* tx = hzx_signal_tx_create(rx);
  hzx_signal_rx_free(rx);
  // The sender's handle stays valid without its receiver and still needs its own free.
  hzx_signal_tx_send(tx);
  hzx_signal_tx_free(tx);
}

TEST(Signal, freeingNullHandlesDoesNothing) {
  hzx_signal_rx_free(nullptr);
  hzx_signal_tx_free(nullptr);
}

TEST(SignalDeathTest, nullHandlesEndTheProcessWithTheirMessage) {
  // The text names the null parameter, rx or tx, which shows which handle was missing.
  EXPECT_DEATH(hzx_signal_tx_create(nullptr), "assertion failed: !rx.is_null\\(\\)");
  EXPECT_DEATH(hzx_signal_rx_check(nullptr), "assertion failed: !rx.is_null\\(\\)");
  EXPECT_DEATH(hzx_signal_rx_wait_timeout(nullptr, 0), "assertion failed: !rx.is_null\\(\\)");
  EXPECT_DEATH(hzx_signal_tx_send(nullptr), "assertion failed: !tx.is_null\\(\\)");
}

TEST(SignalDeathTest, timeoutBeyondTheClockEndsTheProcess) {
  HZXSignalRx* rx = hzx_signal_rx_create();
  // So many seconds cannot be added to the current time. The death happens in a child process, so
  // rx is still there to free here.
  EXPECT_DEATH(hzx_signal_rx_wait_timeout(rx, UINT64_MAX), "overflow");
  hzx_signal_rx_free(rx);
}
