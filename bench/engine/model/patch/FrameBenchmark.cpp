// One full frame of a 16-module patch of the test modules (solids, means with feedback loops, pass-throughs,
// the output) through the renderer and the rack: remote-control and core update, the pull, the sRGB pass,
// then glFinish so the GPU work is inside the measured time. The time spent outside GL (core update and
// pull bookkeeping) is reported separately, with its share of the frame measured in the same run.
#include "tests/engine/model/patch/TestModules.h"

#include "bench/support/BenchRendererShutdown.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/render/HZXFilterAttenuverter.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "platform/kestrix/KXContext.h"

#include <QApplication>
#include <QOpenGLFunctions_3_3_Core>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

using namespace test_modules;

namespace {

// A source whose picture changes every frame without drawing in the pull: white scaled by a control that
// follows the time (the filter is drawn later, by the sRGB pass).
class HZXPulseController : public CountingModule {
public:
    std::shared_ptr<HZXPortOut> out;
    std::shared_ptr<HZXFilterAttenuverter> filter;
    std::shared_ptr<KXColor> white = KXColor::whiteColor();
    void setup() override { out = addPortOutput("out", "Out"); }
    void setPerFrameParameters(double t) override {
        if (!filter) filter = KXFilter::filterWithContext<HZXFilterAttenuverter>(kestrixContext());
        filter->setInput(white);
        filter->setControl(0.5 + 0.5 * std::sin(t * 6.0));
        out->setImage(filter);
    }
};

// 16 modules, no feedback loop: the pull does only bookkeeping and the GL work is all in the passes.
class BenchPatch : public HZXPatch {
public:
    void createInitPatch() override {
        auto mix = [&](const QString& name) { return as<HZXMixController>(createModule("Mix", name)); };
        auto pulse1 = as<HZXPulseController>(createModule("Pulse", "pulse1"));
        auto pulse2 = as<HZXPulseController>(createModule("Pulse", "pulse2"));
        auto solid1 = as<HZXSolidController>(createModule("Solid", "solid1"));
        auto mixA = mix("mixA");
        auto mixB = mix("mixB");
        std::shared_ptr<HZXPassController> chain[5];
        for (int i = 0; i < 5; ++i) chain[i] = as<HZXPassController>(createModule("Pass", QString("p%1").arg(i)));
        auto mixC = mix("mixC");
        auto mixD = mix("mixD");
        auto mixE = mix("mixE");
        auto mixF = mix("mixF");
        auto mixG = mix("mixG");
        auto out = as<HZXOutputController>(createModule("Output", "mainOut"));
        auto plug = [](const std::shared_ptr<HZXPortOut>& from, const std::shared_ptr<HZXPortIn>& to) { to->connectTo(from, nullptr); };
        plug(pulse1->out, mixA->a);
        plug(solid1->out, mixA->b);
        plug(mixA->out, mixB->a);
        plug(pulse2->out, mixB->b);
        plug(mixB->out, chain[0]->in);
        for (int i = 1; i < 5; ++i) plug(chain[i - 1]->out, chain[i]->in);
        plug(chain[4]->out, mixC->a);
        plug(mixA->out, mixC->b);
        plug(mixC->out, mixD->a);
        plug(pulse1->out, mixD->b);
        plug(mixD->out, mixE->a);
        plug(mixB->out, mixE->b);
        plug(mixE->out, mixF->a);
        plug(solid1->out, mixF->b);
        plug(mixF->out, mixG->a);
        plug(chain[2]->out, mixG->b);
        plug(mixG->out, out->in);
    }
};

struct Bench {
    std::shared_ptr<HZXRackController> rack;
    std::shared_ptr<HZXRenderer> renderer;
};

Bench makeBench(int width, int height) {
    registerTestModules();
    HZXModuleTypeRegistry::shared().registerClass<HZXPulseController>("HZXPulseController");
    feature_set_hd(1);
    auto config = std::make_shared<HZXRackConfig>();
    config->setCurrentPatchVersion(5);
    config->setPatchClass([] { return std::make_shared<BenchPatch>(); });
    Bench bench;
    bench.rack = HZXRackController::create(config, nullptr);
    bench.renderer = HZXRenderer::create(bench.rack->renderQueue());
    HZXRendererRackLink::connect(bench.renderer, bench.rack);
    bench.renderer->setupKestrixWithRenderingDimensions(QSizeF(width, height));
    bench.renderer->setOutputDims(QSizeF(width, height));
    bench.rack->newInitPatch();
    bench.renderer->stop();  // frames are driven by the benchmark
    return bench;
}

void BM_FullFrame16Modules(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Bench bench = makeBench(width, height);
    if (!bench.renderer->kestrixContext() || bench.rack->workingPatchController()->moduleControllers().size() != 16) {
        state.SkipWithError("no GL context or patch not built");
        return;
    }
    auto queue = bench.rack->renderQueue();
    auto renderer = bench.renderer;
    double time = 0.0;
    auto frame = [&] {
        queue->dispatchSyncToQueue([&] {
            renderer->runOneFrameAt(time, 1.0 / 60.0);
            renderer->kestrixContext()->functions().glFinish();
        });
        time += 1.0 / 60.0;
    };
    for (int i = 0; i < 10; ++i) frame();  // programs compiled, pool filled
    std::int64_t outside = 0;
    std::int64_t update = 0;
    std::int64_t total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        total += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        const HZXRenderer::FrameTimings timings = renderer->lastFrameTimings();
        outside += timings.outsideGLNanos;
        update += timings.updateNanos;
    }
    state.counters["outsideGL_us"] = benchmark::Counter(static_cast<double>(outside) / 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["coreUpdate_us"] = benchmark::Counter(static_cast<double>(update) / 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["pull_us"] = benchmark::Counter(static_cast<double>(outside - update) / 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["outsideGL_pct"] = total > 0 ? 100.0 * static_cast<double>(outside) / static_cast<double>(total) : 0.0;
    renderer.reset();
    bench_support::shutDownRenderer(bench.renderer, bench.rack);
}

// The work outside GL alone: the core update and the pull of the same patch, with no pass drawn.
void BM_CoreUpdateAndPull16Modules(benchmark::State& state) {
    Bench bench = makeBench(640, 480);
    if (!bench.renderer->kestrixContext() || bench.rack->workingPatchController()->moduleControllers().size() != 16) {
        state.SkipWithError("no GL context or patch not built");
        return;
    }
    auto queue = bench.rack->renderQueue();
    auto rack = bench.rack;
    double time = 0.0;
    for (auto _ : state) {
        queue->dispatchSyncToQueue([&] {
            rack->updateCore();
            rack->updateForDraw(time);
        });
        time += 1.0 / 60.0;
    }
    rack.reset();
    bench_support::shutDownRenderer(bench.renderer, bench.rack);
}

}  // namespace

BENCHMARK(BM_CoreUpdateAndPull16Modules)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FullFrame16Modules)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QRVNDispatch::markMainQueue();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
