// One hzx_core_context_update for a rack of 400 number parameters during a pad drag (every value
// re-blended and presented), and for 1,000 queued UI events drained in one update.
#include "engine/core/hzx_core.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// A presenter that does what the bridge does on the render thread at the least: look at the record.
struct CountingPresenter {
  std::uint64_t updates = 0;
  std::uint64_t undos = 0;
  // Benchmarks hand this sum to DoNotOptimize after their loop, so the value reads in present
  // cannot be dropped as dead work.
  double sink = 0.0;

  static void present(void* self, HZXUpdate update) {
    auto* p = static_cast<CountingPresenter*>(self);
    ++p->updates;
    if (update.tag == HZXUpdate_ParamNumber) p->sink += update.param_number.value;
  }
  static void registerUndo(void* self, HZXUndoAction) { ++static_cast<CountingPresenter*>(self)->undos; }
  // The table carries a bare pointer to this object, so the presenter must stay at the same
  // address for as long as a context may call back through it.
  CorePresenterSender table() { return {&present, &registerUndo, this}; }
};

struct Rack {
  explicit Rack(int parameters, bool snapshots) {
    hzx_core_context_create(&context, presenter.table());
    hzx_core_event_sender_create(context, &sender);
    for (int i = 0; i < parameters; ++i) {
      const std::uint16_t id = hzx_core_create_id(context);
      ids.push_back(id);
      // Starting values repeat every 97 parameters and stay below the maximum of 1: parameter 100
      // gets 3/97, about 0.031.
      const double v = (i % 97) / 97.0;
      hzx_core_param_number_value_set(context, id, v);
      hzx_core_param_number_set_default_value(context, id, 0.5);
      hzx_core_param_number_min_value_set(context, id, 0.0);
      hzx_core_param_number_max_value_set(context, id, 1.0);
      hzx_core_param_number_mutation_probability_set(context, id, 0.3);
      if (snapshots) {
        for (std::uint8_t slot = 0; slot < 4; ++slot) {
          // The slot offsets 0, 31, 62 and 93 differ modulo 101, so the four snapshots of a
          // parameter are always distinct. Parameter 50 gets 50/101, 81/101, 11/101 and 42/101.
          hzx_core_snapshots_value_set(context, id, slot, ((i + 31 * slot) % 101) / 101.0);
        }
      }
    }
    if (snapshots) hzx_core_snapshots_status_set(context, 1);
  }
  // The sender goes before the context it was created from. Both are freed in the destructor body,
  // while the presenter member the context points to is still alive.
  ~Rack() {
    hzx_core_event_sender_free(sender);
    hzx_core_context_free(context);
  }

  CountingPresenter presenter;
  HZXCoreContext* context = nullptr;
  HZXCoreEventSender* sender = nullptr;
  std::vector<std::uint16_t> ids;
};

void BM_CoreUpdatePadDrag400(benchmark::State& state) {
  Rack rack(400, true);
  HZXUIEvent event;
  hzx_core_event_sender_send_ui(rack.sender, *hzx_core_ui_event_snapshot_pad_drag_started(&event));
  std::uint64_t frame = 0;
  for (auto _ : state) {
    // One pad move per frame, along a path that changes every value.
    const double t = static_cast<double>(frame++ % 600) / 600.0;
    // Frame 150 gives t = 0.25 and so the point (0.25, 0.75). After 600 frames the path jumps back
    // to (0, 1).
    hzx_core_event_sender_send_ui(rack.sender, *hzx_core_ui_event_snapshot_pad_drag_moved(&event, t, 1.0 - t));
    hzx_core_context_update(rack.context);
  }
  benchmark::DoNotOptimize(rack.presenter.sink);
  // The presenter counts from the moment the rack is built, so anything presented before the loop
  // is spread over the iterations too.
  state.counters["presented_per_frame"] =
      benchmark::Counter(static_cast<double>(rack.presenter.updates) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CoreUpdatePadDrag400)->Unit(benchmark::kMicrosecond);

void BM_CoreUpdateDrains1000UIEvents(benchmark::State& state) {
  Rack rack(400, false);
  HZXUIEvent event;
  std::uint64_t round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    for (int i = 0; i < 1000; ++i) {
      // A thousand events over 400 ids give the first 200 parameters three events each and the
      // rest two.
      const std::uint16_t id = rack.ids[static_cast<std::size_t>(i) % rack.ids.size()];
      // Adding the round shifts each event's value by 0.001 from one iteration to the next, so no
      // round repeats the values of the one before.
      const double v = static_cast<double>((i + round) % 1000) / 1000.0;
      hzx_core_event_sender_send_ui(rack.sender, *hzx_core_ui_event_drag_moved_number(&event, id, false, v));
    }
    state.ResumeTiming();
    hzx_core_context_update(rack.context);
  }
  benchmark::DoNotOptimize(rack.presenter.sink);
}
BENCHMARK(BM_CoreUpdateDrains1000UIEvents)->Unit(benchmark::kMicrosecond);

void BM_CoreUpdateIdle(benchmark::State& state) {
  Rack rack(400, true);
  for (auto _ : state) hzx_core_context_update(rack.context);
}
BENCHMARK(BM_CoreUpdateIdle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
