// One remote-control update with 100 mappings and 100 queued MIDI messages, each driving one
// mapping of its own address, delivered to 100 registered node targets. The counter
// "frame_percent" is the update's share of a 60 Hz frame (16.667 ms), in percent.
#include "engine/remote/HZXRCSystem.h"
#include "engine/remote/MidiInputParser.h"
#include "tests/engine/remote/FakeMidiClient.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace hzx::rc;
using hzx::rc::testing::FakeMidiClient;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kMappings = 100;
constexpr std::int32_t kSource = 1;

struct Bench {
  std::shared_ptr<FakeMidiClient::State> midi = std::make_shared<FakeMidiClient::State>();
  std::unique_ptr<HZXRCSystem> system;
  std::vector<NodeTargetSender> targets;
  std::vector<std::uint8_t> bytes;

  Bench() {
    midi->sources = {{kSource, "Bench", vexel::midi::EndpointKind::Source}};
    SystemOptions options;
    options.midi_client_factory = FakeMidiClient::factory(midi);
    system = std::make_unique<HZXRCSystem>(ContextPresenterReceiverInfo{}, quietMidiPresenter(), std::move(options));
    for (const FixedPath& row : VexelAddressSpace::fixedTable()) {
      targets.push_back(std::make_shared<NodeTargetQueue>());
      system->registrationSender().send_unchecked(TargetRegistration{row.path, targets.back()});
    }
    for (int i = 0; i < kMappings; ++i) {
      const auto address = static_cast<std::uint16_t>(i);
      const Output output = VexelAddressSpace::fixedTable()[i].capabilities == 1
                                ? Output::number(InputHandler::controlChange(0, static_cast<std::uint8_t>(i)), 0.1, 0.9)
                                : Output::gate(InputHandler::controlChange(0, static_cast<std::uint8_t>(i)));
      system->configSender().send_unchecked(config::AddMapping{{output, address}});
    }
    system->permissionSender().send_unchecked({EndpointPermissionEvent::Kind::Allow, kSource});
    system->update();
    drain();
    bytes.push_back(0xB0);
    for (int i = 0; i < kMappings; ++i) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(i), 0});
  }

  static MidiPresenterReceiverInfo quietMidiPresenter() {
    MidiPresenterReceiverInfo info{};
    info.learn_mode_enabled = [](void*) {};
    info.learn_mode_disabled = [](void*) {};
    info.mappings_added = [](void*, QuilletBuffer buffer) { quillet_buffer_free(buffer); };
    info.mappings_removed = [](void*, QuilletBuffer buffer) { quillet_buffer_free(buffer); };
    info.endpoint_added = [](void*, HZXString name, std::int32_t, bool) { hzx_string_free(name); };
    info.endpoint_removed = [](void*, std::int32_t) {};
    return info;
  }

  // 100 control changes, one per mapping; values alternate so thresholds change every frame.
  void queueMessages(std::uint8_t value) {
    for (std::size_t i = 2; i < bytes.size(); i += 2) bytes[i] = value;
    midi->sendBytes(kSource, bytes);
  }

  std::size_t drain() {
    std::size_t count = 0;
    for (auto& target : targets) {
      while (target->next()) ++count;
    }
    return count;
  }
};

// Timed by hand around the update alone, so queueing and draining stay outside the figure.
void BM_RemoteUpdate_100Mappings_100Messages(benchmark::State& state) {
  Bench bench;
  std::uint8_t value = 0;
  std::size_t delivered = 0;
  double totalSeconds = 0.0;
  for (auto _ : state) {
    value = value == 0 ? 127 : 0;
    bench.queueMessages(value);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(bench.system->update());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    totalSeconds += elapsed.count();
    delivered = bench.drain();
  }
  if (delivered != kMappings) state.SkipWithError("not every mapped message was delivered");
  // The share of one 60 Hz frame, in percent.
  state.counters["frame_percent"] = 100.0 * totalSeconds / static_cast<double>(state.iterations()) / kFrameSeconds;
}
BENCHMARK(BM_RemoteUpdate_100Mappings_100Messages)->UseManualTime();

// The whole frame path: decoding on the MIDI side, the update, and the object layer draining.
void BM_RemoteFrame_DecodeUpdateDrain(benchmark::State& state) {
  Bench bench;
  std::uint8_t value = 0;
  for (auto _ : state) {
    value = value == 0 ? 127 : 0;
    bench.queueMessages(value);
    benchmark::DoNotOptimize(bench.system->update());
    benchmark::DoNotOptimize(bench.drain());
  }
}
BENCHMARK(BM_RemoteFrame_DecodeUpdateDrain);

}  // namespace
BENCHMARK_MAIN();
