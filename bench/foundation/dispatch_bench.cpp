// Cost of handing work to a serial queue: an asynchronous submission, and a synchronous round trip (the
// main thread waiting on the render queue), measured against the same queue.

#include "foundation/utils/QRVNDispatch.h"
#include "foundation/utils/QRVNSerialQueue.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

void BM_SerialQueueAsyncSubmitAndDrain(benchmark::State& state)
{
    QRVNDispatch dispatch(QRVNSerialQueue::create("Bench Queue"));
    std::atomic<long> ran{0};
    for (auto _ : state)
        dispatch.dispatchAsyncToQueue([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
    dispatch.dispatchSyncToQueue([] {});
    benchmark::DoNotOptimize(ran.load());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SerialQueueAsyncSubmitAndDrain);

void BM_SerialQueueSyncRoundTrip(benchmark::State& state)
{
    QRVNDispatch dispatch(QRVNSerialQueue::create("Bench Queue"));
    long value = 0;
    for (auto _ : state)
        dispatch.dispatchSyncToQueue([&value] { ++value; });
    benchmark::DoNotOptimize(value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SerialQueueSyncRoundTrip)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
