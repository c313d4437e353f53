// What sharing the output costs: the factory default rack (built through the patch template, the
// module types not built yet standing in with their ports and a moving picture on the mixer's
// output) rendered at 1280x720 with "Main Output" connected, once without a consumer and once with
// GStreamer's pipewiresrc linked and taking every frame into a fakesink (a process of its own, in a
// private PipeWire session with WirePlumber; it maps our buffers and copies nothing itself). Rounds of 300 frames alternate the two sides, in both orders, in the
// same process; each frame is finished with glFinish before the next one starts. Counters (medians
// over the rounds): fps_alone, fps_shared, ratio (shared / alone), cost_pct, frames_sent_per_frame,
// output_ms_per_frame (the render queue's time in the output's readback and hand-over), and
// allocs_per_frame_alone / allocs_per_frame_shared (heap allocations in the process per frame).
//
// Run under xvfb with QT_QPA_PLATFORM=xcb.
#include "app/modules/base/VexelModuleController.h"
#include "app/modules/patch/VexelPatch.h"
#include "bench/support/BenchRendererShutdown.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/render/HZXFilter.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "engine/render/video_in/HZXPipeWireOutput.h"
#include "platform/kestrix/KXContext.h"
#include "tests/platform/pipewire/PipeWireTestSession.h"

#include <QApplication>
#include <QOpenGLFunctions_3_3_Core>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <new>

namespace {
// Counts calls of the operator new below, from whichever thread. Relaxed order is enough because
// round() only takes the difference of two readings. Direct malloc calls and over-aligned news are
// not counted.
std::atomic<long> g_allocations{0};
}  // namespace

// These operators stand outside the unnamed namespace because only global ones replace the
// library's. malloc(0) may return null, so a request for zero bytes asks for one and still gets a
// real pointer.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The memory came from malloc, so both forms must hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Points to a local of main, which sets it before the benchmarks run; not owned.
PipeWireTestSession* g_session = nullptr;
constexpr int kWidth = 1280, kHeight = 720;
// Also the divisor of the per-frame counters. At 1/60 s per frame, a round covers 5 seconds of
// patch time.
constexpr int kFramesPerRound = 300;

class MovingPicture : public HZXFilter {
public:
    std::string kernelSource() override {
        // With 4 bands across and kx_time * 0.5, the stripes repeat every 2 seconds. step(length,
        // 0.15) is 1 inside the radius, so "ring" is a filled disc whose centre sways between 0.2
        // and 0.8 of the width.
        return "void main() {\n"
               "  vec2 p = kx_location / kx_contextDimensions;\n"
               "  float band = fract(p.x * 4.0 + kx_time * 0.5);\n"
               "  float ring = step(length(p - vec2(0.5 + 0.3 * sin(kx_time), 0.5)), 0.15);\n"
               "  kx_output = vec3(band, p.y, ring);\n"
               "}\n";
    }
    std::vector<std::string> controlNames() override { return {"time"}; }
    bool automaticallyCreatesContextDimensionsUniform() override { return true; }
};

// Takes the place of a module type that VexelPatch does not build: it reports the type as its
// class name and gets its ports from a table.
class StandIn : public VexelModuleController {
public:
    explicit StandIn(QString type) : type_(std::move(type)) {}
    QString className() const override { return type_; }
    void setup() override {
        // Inputs come first, outputs second: "DualLFO" gets no inputs and the outputs outA and
        // outB. A type missing here gets no ports at all.
        static const std::map<QString, std::pair<std::vector<QString>, std::vector<QString>>> ports = {
            {"Oscillator", {{"extIn", "modIn", "fmIn"}, {"out"}}},
            {"Mixer", {{"inputA", "inputB", "inputC"}, {"maxOut"}}},
            {"DualLFO", {{}, {"outA", "outB"}}},
            {"LFO", {{}, {"out"}}},
            {"VideoIn", {{}, {"compositeOut"}}}};
        const auto found = ports.find(type_);
        if (found == ports.end()) return;
        for (const auto& in : found->second.first) addPortInput(in, in);
        for (const auto& out : found->second.second) addPortOutput(out, out);
    }
    void setPerFrameParameters(double time) override {
        if (type_ != QLatin1String("Mixer")) return;
        // Made on the first frame and kept, so later frames only change its time.
        if (!picture_) picture_ = KXFilter::filterWithContext<MovingPicture>(kestrixContext());
        picture_->setControl("time", time);
        setPortImage("maxOut", picture_);
    }

private:
    QString type_;
    std::shared_ptr<MovingPicture> picture_;
};

class BenchTemplate : public VexelPatch {
public:
    std::optional<HZXModuleClass> controllerClassForModuleType(const QString& type) const override {
        if (auto built = VexelPatch::controllerClassForModuleType(type)) return built;
        // The type is captured by value because the factory may run after the reference parameter
        // has gone.
        return HZXModuleClass{"Vexel" + type, [type] {
                                  return std::static_pointer_cast<HZXModuleController>(std::make_shared<StandIn>(type));
                              }};
    }
};

// Sorts its own copy, so the caller's order stays. An even count gives the upper middle value: six
// values give index 3, the fourth smallest. No values give 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_MainOutputSharingAt1280x720(benchmark::State& state) {
    if (!g_session->isReady()) {
        state.SkipWithError(("no PipeWire session: " + g_session->failure().toStdString()).c_str());
        return;
    }
    feature_set_hd(1);
    auto config = std::make_shared<HZXRackConfig>();
    config->setCurrentPatchVersion(VexelPatch::kCurrentPatchVersion);
    config->setPatchClass([] { return std::make_shared<BenchTemplate>(); });
    auto rack = HZXRackController::create(config, nullptr);
    auto renderer = HZXRenderer::create(rack->renderQueue());
    HZXRendererRackLink::connect(renderer, rack);
    renderer->setupKestrixWithRenderingDimensions(QSizeF(kWidth, kHeight));
    renderer->setOutputDims(QSizeF(kWidth, kHeight));
    rack->newInitPatch();
    // From here on the frames are driven by hand through runOneFrameAt, so that a round has an
    // exact number of them.
    renderer->stop();
    if (!renderer->kestrixContext() || !rack->workingPatchController()) {
        state.SkipWithError("no GL context or the initial patch was not built");
        return;
    }
    auto output = HZXPipeWireOutput::create("Main Output");
    renderer->connectDestination(output);
    // A node id of 0 means not announced yet; the consumer needs the real id for its path
    // argument.
    if (!PipeWireTestSession::waitFor([&] { return output->nodeId() != 0; }, 30000)) {
        state.SkipWithError("Main Output was never announced");
        return;
    }

    auto queue = rack->renderQueue();
    auto context = renderer->kestrixContext();
    double time = 0.0;
    // Draws one frame on the render queue and blocks until the GPU has finished it. Patch time
    // advances by a fixed 1/60 s whatever the real speed, so a slow side does not skip ahead in
    // the animation.
    auto frame = [&] {
        queue->dispatchSyncToQueue([&] {
            renderer->runOneFrameAt(time, 1.0 / 60.0);
            context->functions().glFinish();
        });
        time += 1.0 / 60.0;
    };
    double lastAllocsPerFrame = 0;
    // Returns frames per second: 300 frames in 1.5 s give 200. The allocations per frame are left
    // in lastAllocsPerFrame, which the next round overwrites, so read it before then.
    auto round = [&] {
        const long allocationsBefore = g_allocations.load();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesPerRound; ++i) frame();
        queue->dispatchSyncToQueue([] {});  // the last frame's readback, if any, is counted too
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        lastAllocsPerFrame = double(g_allocations.load() - allocationsBefore) / kFramesPerRound;
        return double(kFramesPerRound) / seconds;
    };
    for (int i = 0; i < 30; ++i) frame();  // programs built, pool filled

    QProcess consumer;
    consumer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    consumer.setStandardOutputFile(QProcess::nullDevice());
    // Starts the consumer and waits until the output reports it. The wait itself has to draw
    // frames, since nothing else drives the renderer now. sync=false lets fakesink take buffers on
    // arrival instead of pacing them by the clock. If the process does not start, the frame wait
    // is skipped.
    auto link = [&] {
        consumer.start(QStandardPaths::findExecutable("gst-launch-1.0"),
                       {"-q", "pipewiresrc", "path=" + QString::number(output->nodeId()), "!",
                        "video/x-raw,format=RGBA", "!", "fakesink",
                        "sync=false"});
        return consumer.waitForStarted(20000) &&
               PipeWireTestSession::waitFor(
                   [&] {
                       frame();
                       return output->shouldConfirmQuit() && output->framesSent() > 10;
                   },
                   60000);
    };
    // Asks the consumer to end and kills it if it is still there after 10 seconds. Frames then go
    // on, for up to a minute, until the output stops reporting a consumer, so that its departure
    // is kept out of the next round.
    auto unlink = [&] {
        consumer.terminate();
        if (!consumer.waitForFinished(10000)) consumer.kill();
        consumer.waitForFinished(10000);
        PipeWireTestSession::waitFor(
            [&] {
                frame();
                return !output->shouldConfirmQuit();
            },
            60000);
    };

    std::vector<double> alone, shared, ratios, sentPerFrame, allocsAlone, allocsShared, outputMs;
    int roundIndex = 0;
    for (auto _ : state) {
        // Even iterations run alone first, odd ones shared first, so a drift within an iteration
        // does not always favour the same side.
        const bool sharedFirst = roundIndex++ % 2 == 1;
        double fpsAlone = 0, fpsShared = 0;
        for (int side = 0; side < 2; ++side) {
            // With sharedFirst false, side 0 gives (true == false), so alone, and side 1 gives
            // (false == false), so shared. With it true the two swap.
            const bool sharing = (side == 0) == sharedFirst;
            if (sharing) {
                if (!link()) {
                    state.SkipWithError("the consumer never linked");
                    return;
                }
                // Read after linking, so the frames drawn while waiting for the consumer are left
                // out.
                const uint64_t sentBefore = output->framesSent();
                const uint64_t nanosBefore = output->renderQueueNanos();
                fpsShared = round();
                // Nanoseconds to milliseconds, then per frame: 600,000,000 ns in a round is 600
                // ms, or 2 ms per frame.
                outputMs.push_back(double(output->renderQueueNanos() - nanosBefore) / 1e6 / kFramesPerRound);
                allocsShared.push_back(lastAllocsPerFrame);
                sentPerFrame.push_back(double(output->framesSent() - sentBefore) / kFramesPerRound);
                unlink();
            } else {
                fpsAlone = round();
                allocsAlone.push_back(lastAllocsPerFrame);
            }
        }
        alone.push_back(fpsAlone);
        shared.push_back(fpsShared);
        // Each ratio pairs two rounds of the same iteration, so slow changes of machine speed
        // largely cancel. The median ratio can thus differ from fps_shared / fps_alone.
        ratios.push_back(fpsShared / fpsAlone);
    }
    state.counters["fps_alone"] = median(alone);
    state.counters["fps_shared"] = median(shared);
    state.counters["ratio"] = median(ratios);
    // A median ratio of 0.95 is a cost of 5 percent.
    state.counters["cost_pct"] = 100.0 * (1.0 - median(ratios));
    state.counters["frames_sent_per_frame"] = median(sentPerFrame);
    state.counters["output_ms_per_frame"] = median(outputMs);
    state.counters["allocs_per_frame_alone"] = median(allocsAlone);
    state.counters["allocs_per_frame_shared"] = median(allocsShared);
    context.reset();  // the renderer's own reference goes last, on the render queue
    bench_support::shutDownRenderer(renderer, rack);
    output.reset();
}

}  // namespace

// Real time, because the work happens on other threads than this one. The reported time per
// iteration also contains linking and unlinking, so the counters are the figures to compare.
BENCHMARK(BM_MainOutputSharingAt1280x720)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // Declared before the application, so it is destroyed after it.
    PipeWireTestSession pipewire;
    g_session = &pipewire;
    // Must come before QApplication, which picks its platform from this variable when built. A
    // value set outside wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QRVNDispatch::markMainQueue();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
