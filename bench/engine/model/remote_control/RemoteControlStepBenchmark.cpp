// The remote-control step of a frame on the factory default rack (built by the rack controller through the
// patch template; module types without controllers yet are stand-ins with their ports and no parameters):
// every action node's sender registered with the real engine under its path, 100 control-change mappings onto
// the number targets of the engine's address table, MIDI from the fake client.
//
//   BM_StepWith100Messages: 100 control changes arrive before each frame; timed on the render queue: the
//     engine's update, then the drain of the whole tree into the actions, which post the parameter events.
//     Reported beside it: the core update that applies those events.
//   BM_StepWithoutMidi: the same frame with nothing arriving (the update reports nothing; no drain).
//
// Each reports the step's median in microseconds and its share of a 60 Hz frame (16.67 ms).
#include "app/modules/base/VexelModuleController.h"
#include "app/modules/patch/VexelPatch.h"
#include "bench/support/BenchRendererShutdown.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/model/runtime/core/HZXCore.h"
#include "engine/model/runtime/rc/HZXRCLegacyNodeAdapter.h"
#include "engine/model/runtime/rc/HZXRCTargetRegistrarWrapper.h"
#include "engine/remote/HZXRCSystem.h"
#include "engine/remote/hzx_rc.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "platform/alsa/AlsaMidiClient.h"
#include "tests/engine/remote/FakeMidiClient.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using hzx::rc::testing::FakeMidiClient;

// Serves every module type the base patch cannot construct: the type name passed in is both the
// reported class name and the key that selects the ports.
class StandIn : public VexelModuleController {
public:
    explicit StandIn(QString type) : type_(std::move(type)) {}
    QString className() const override { return type_; }
    void setup() override {
        // Built once on the first call and shared by all instances. In each entry the first list
        // holds the inputs and the second the outputs, so "Mixer" gets three inputs and one
        // output.
        static const std::map<QString, std::pair<std::vector<QString>, std::vector<QString>>> ports = {
            {"Oscillator", {{"extIn", "modIn", "fmIn"}, {"out"}}},
            {"Mixer", {{"inputA", "inputB", "inputC"}, {"maxOut"}}},
            {"DualLFO", {{}, {"outA", "outB"}}},
            {"LFO", {{}, {"out"}}},
            {"VideoIn", {{}, {"compositeOut"}}}};
        const auto found = ports.find(type_);
        // A type missing from the table is still a valid module, just one without ports.
        if (found == ports.end()) return;
        for (const auto& in : found->second.first) addPortInput(in, in);
        for (const auto& out : found->second.second) addPortOutput(out, out);
    }

private:
    QString type_;
};

class BenchTemplate : public VexelPatch {
public:
    std::optional<HZXModuleClass> controllerClassForModuleType(const QString& type) const override {
        // Real controllers win. The fallback below always returns a class, so no type name is ever
        // refused here.
        if (auto built = VexelPatch::controllerClassForModuleType(type)) return built;
        // The factory captures the type by value because it may run after the reference parameter
        // is gone.
        return HZXModuleClass{"Vexel" + type, [type] {
                                  return std::static_pointer_cast<HZXModuleController>(std::make_shared<StandIn>(type));
                              }};
    }
};

// Collects the path-to-address table from the engine's callbacks. The record from info() carries a
// raw pointer to this object, so the object must stay in place and outlive the system that was
// given the record.
struct Announcements {
    std::map<std::string, std::uint16_t> addressOfPath;
    ContextPresenterReceiverInfo info() {
        ContextPresenterReceiverInfo record{};
        record.address_registered = [](void* context, std::uint16_t address, HZXString path) {
            // The path's characters are copied into the map key before the string is freed. A null
            // path is skipped but still goes to the free call, and a path announced twice keeps
            // the later address.
            if (path.ptr) static_cast<Announcements*>(context)->addressOfPath[path.ptr] = address;
            hzx_string_free(path);
        };
        record.address_selected = [](void*, std::uint16_t) {};
        record.context = this;
        return record;
    }
};

// Callbacks that ignore their news but still release what they are handed: an empty body in place
// of a free would leak on every mapping or endpoint event. No context is set, since none of them
// reads it.
MidiPresenterReceiverInfo quietMidi() {
    MidiPresenterReceiverInfo record{};
    record.learn_mode_enabled = [](void*) {};
    record.learn_mode_disabled = [](void*) {};
    record.mappings_added = [](void*, QuilletBuffer buffer) { quillet_buffer_free(buffer); };
    record.mappings_removed = [](void*, QuilletBuffer buffer) { quillet_buffer_free(buffer); };
    record.endpoint_added = [](void*, HZXString name, std::int32_t, bool) { hzx_string_free(name); };
    record.endpoint_removed = [](void*, std::int32_t) {};
    return record;
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values:
// {4, 1, 3, 2} gives 3.
double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each call builds its own engine, rack and renderer, registers the nodes, adds the mappings,
// warms up, measures and tears down. Nothing measured carries over from one repetition to the
// next.
void runStep(benchmark::State& state, bool withMidi) {
    auto midi = std::make_shared<FakeMidiClient::State>();
    // The id 42 must match the endpoint allowed on the config sender and the one used by sendBytes
    // below.
    midi->sources = {{42, "Controller", vexel::midi::EndpointKind::Source}};
    // Has to come before the system is created, so that the system gets the fake client and not
    // the ALSA one.
    hzx::rc::setDefaultMidiClientFactory(FakeMidiClient::factory(midi));
    Announcements announcements;
    HZXRCSystem* system = nullptr;
    hzx_rc_system_create(&system, announcements.info(), quietMidi());
    HZXRCTargetRegistrar* rawRegistrar = nullptr;
    hzx_rc_system_get_target_registrar(system, &rawRegistrar);
    HZXRCTargetRegistrarWrapper registrar{HZXRCTargetRegistrarHandle(rawRegistrar)};
    // A raw pointer released by hand, before the system, on both ways out of this function.
    HZXRCConfigSender* config = nullptr;
    hzx_rc_system_get_config_sender(system, &config);

    auto rackConfig = std::make_shared<HZXRackConfig>();
    rackConfig->setCurrentPatchVersion(VexelPatch::kCurrentPatchVersion);
    rackConfig->setPatchClass([] { return std::make_shared<BenchTemplate>(); });
    auto rack = HZXRackController::create(rackConfig, nullptr);
    auto renderer = HZXRenderer::create(rack->renderQueue());
    const auto link = HZXRendererRackLink::connect(renderer, rack);
    renderer->setupKestrixWithRenderingDimensions(QSizeF(640, 480));
    rack->newInitPatch();
    renderer->stop();

    // Registration as after a patch load: every action node under its path.
    const HZXRCLegacyNodeAdapter::Ref root = rack->controlNode();
    std::vector<std::uint16_t> numberAddresses;
    std::size_t actionNodes = 0;
    for (const HZXRCLegacyNodeAdapter::Ref& node : root->gatherChildrenWithActionsSorted()) {
        ++actionNodes;
        const auto sender = node->nodeTarget()->getSender();
        registrar.registerSender(sender.get(), node->addressPath());
        // A node is mapped only if its path has been announced by now. Others stay registered and
        // count as action nodes, but receive no control change.
        const auto found = announcements.addressOfPath.find(node->addressPath().toStdString());
        if (found != announcements.addressOfPath.end() && node->action()->capabilities() == 0) {
            numberAddresses.push_back(found->second);
        }
    }
    // Also guards the modulo below, which would divide by zero on an empty list.
    if (numberAddresses.empty()) {
        state.SkipWithError("the factory rack has no number target in the address table");
        hzx_rc_config_sender_free(config);
        hzx_rc_system_free(system);
        return;
    }
    for (int i = 0; i < 100; ++i) {
        // Targets are reused when there are fewer than 100: with 30, mapping 30 goes back to the
        // first address. Channel and controller together are unique per mapping, as i = 16 *
        // controller + channel; mapping 37 listens to controller 2 on channel 5.
        const std::string json = "{\"address\":" + std::to_string(numberAddresses[std::size_t(i) % numberAddresses.size()]) +
                                 ",\"input_handler\":{\"ControlChange\":{\"channel\":" + std::to_string(i % 16) +
                                 ",\"controller\":" + std::to_string(i / 16) + "}},\"mapping_id\":" + std::to_string(i) +
                                 ",\"transforms\":[{\"tag\":\"NumberRange\",\"min_value\":0.0,\"max_value\":1.0}]}";
        QuilletBuffer buffer = quillet_buffer_create(json.size());
        // Only the JSON bytes are copied, with no terminating zero; the length travels in the
        // buffer.
        std::memcpy(buffer.ptr, json.data(), json.size());
        hzx_rc_config_sender_add_mapping(config, buffer);
    }
    hzx_rc_config_sender_allow_endpoint(config, 42);

    auto queue = rack->renderQueue();
    auto core = rack->core();
    std::vector<std::uint8_t> bytes;
    int frameNumber = 0;
    std::vector<double> stepMicros;
    std::vector<double> coreMicros;
    std::size_t delivered = 0;
    auto frame = [&](bool measure) {
        if (withMidi) {
            bytes.clear();
            for (int i = 0; i < 100; ++i) {
                // Must use the same channel and controller split as the mappings. The value moves
                // by one each frame, so every controller sends something new: frame 5, message 37
                // is B5 02 2A.
                bytes.insert(bytes.end(), {std::uint8_t(0xB0 | (i % 16)), std::uint8_t(i / 16), std::uint8_t((frameNumber + i) % 128)});
            }
            midi->sendBytes(42, bytes);
        }
        ++frameNumber;
        // The call blocks until the block has run, so the captured locals can be used from the
        // render queue without a lock.
        queue->dispatchSyncToQueue([&] {
            const auto start = std::chrono::steady_clock::now();
            // The drain runs only when the update reports something, and its time belongs to the
            // step.
            if (hzx_rc_update(system)) delivered += root->checkRecursivelyForMessages();
            const auto stepped = std::chrono::steady_clock::now();
            core->update();
            const auto end = std::chrono::steady_clock::now();
            if (measure) {
                stepMicros.push_back(std::chrono::duration<double, std::micro>(stepped - start).count());
                coreMicros.push_back(std::chrono::duration<double, std::micro>(end - stepped).count());
            }
        });
    };
    for (int i = 0; i < 20; ++i) frame(false);  // registrations and mappings applied, queues warm
    // Drops the warm-up deliveries so that the count covers the same frames as stepMicros.
    delivered = 0;
    // The library's own time covers the whole frame, including building and sending the MIDI
    // bytes; the step alone is in the counters.
    for (auto _ : state) frame(true);

    const double step = median(stepMicros);
    state.counters["step_median_us"] = step;
    // A 60 Hz frame is 1e6 / 60 = 16667 microseconds, so a step of 50 gives 0.3 percent.
    state.counters["step_pct_of_60Hz"] = 100.0 * step / (1e6 / 60.0);
    state.counters["core_update_median_us"] = median(coreMicros);
    state.counters["delivered_per_frame"] = stepMicros.empty() ? 0.0 : double(delivered) / double(stepMicros.size());
    state.counters["action_nodes"] = double(actionNodes);
    // Capped at 100 because only 100 mappings exist: 30 targets report 30, 250 report 100.
    state.counters["mapped_addresses"] = double(std::min<std::size_t>(numberAddresses.size(), 100));

    hzx_rc_config_sender_free(config);
    hzx_rc_system_free(system);
    bench_support::shutDownRenderer(renderer, rack);
    hzx::rc::setDefaultMidiClientFactory(&vexel::midi::createAlsaMidiClient);
}

void BM_StepWith100Messages(benchmark::State& state) { runStep(state, true); }
void BM_StepWithoutMidi(benchmark::State& state) { runStep(state, false); }

}  // namespace

// A fixed iteration count keeps the library from calling the function again to find one, which
// would rebuild the whole rack each time.
BENCHMARK(BM_StepWith100Messages)->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StepWithoutMidi)->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    // Qt reads the platform when the application object is constructed, so this must come first. A
    // value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QRVNDispatch::markMainQueue();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
