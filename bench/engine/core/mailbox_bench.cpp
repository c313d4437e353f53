// Mailbox throughput: producer threads send batches of preview-event-sized records while the
// consumer drains with fetch_all, as a frame loop would.
#include "engine/core/Mailbox.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

struct Event {
  std::int64_t code = 0;
  double x = 0;
  double y = 0;
};

using qrvn_message::Mailbox;

constexpr int kBatch = 1000;

// One iteration: every producer sends kBatch records; the consumer drains until it has them all.
void BM_MailboxSendDrainAcrossThreads(benchmark::State& state) {
  const int producers = static_cast<int>(state.range(0));
  auto [mailbox, sender] = Mailbox<Event>::unbounded();
  // Start signal for the producers: each increment releases one batch from every thread, which
  // compares it with the last number it saw.
  std::atomic<std::uint64_t> round{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int p = 0; p < producers; ++p) {
    // Each thread owns its clone of the sender but refers to round and stop on this stack frame,
    // so the threads must be joined before the function returns.
    threads.emplace_back([&, s = sender.clone()] {
      std::uint64_t seen = 0;
      for (;;) {
        std::uint64_t now;
        while ((now = round.load(std::memory_order_acquire)) == seen) {
          std::this_thread::yield();
        }
        seen = now;
        // Checked only after a new round is seen. The acquire load of round pairs with the release
        // increment, so a stop stored before that increment is visible here.
        if (stop.load(std::memory_order_acquire)) return;
        for (int i = 0; i < kBatch; ++i) s.send_unchecked(Event{i, 0.5 * i, 0.25 * i});
      }
    });
  }
  std::vector<Event> out;
  out.reserve(static_cast<std::size_t>(producers) * kBatch);
  for (auto _ : state) {
    round.fetch_add(1, std::memory_order_release);
    std::size_t received = 0;
    // Waiting for the full count, 4,000 records with four producers, keeps rounds from
    // overlapping: no producer can miss a round number.
    while (received < static_cast<std::size_t>(producers) * kBatch) {
      // Emptying the vector makes its size the yield of this drain alone, and keeps the reserved
      // capacity.
      out.clear();
      mailbox.fetch_all(out);
      received += out.size();
    }
    benchmark::DoNotOptimize(out.data());
  }
  stop.store(true, std::memory_order_release);
  // Idle producers wait on round, not on stop; without this last increment they would yield
  // forever and join would hang.
  round.fetch_add(1, std::memory_order_release);
  for (auto& t : threads) t.join();
  state.SetItemsProcessed(state.iterations() * producers * kBatch);
}
BENCHMARK(BM_MailboxSendDrainAcrossThreads)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Baseline on one thread: send a batch, drain it.
void BM_MailboxSendDrainOneThread(benchmark::State& state) {
  auto [mailbox, sender] = Mailbox<Event>::unbounded();
  std::vector<Event> out;
  out.reserve(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) sender.send_unchecked(Event{i, 0.5 * i, 0.25 * i});
    out.clear();
    mailbox.fetch_all(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MailboxSendDrainOneThread)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
