// A scripted show at 1280x720 on the renderer's 60 Hz display link: the factory rack runs and every
// 2 s one change is made that needs a program not built yet (the kaleidoscope or the trails on or off,
// the transform turned, a mixer level to or off 0, an oscillator's modulation on, another preset's
// chain), through the controls' live path (as a MIDI controller sets them), 30 changes in all.
//
// A destination notes the time of every presented frame. Reported: the intervals between presented
// frames over the show (median, 99th percentile, maximum, how many exceed 33 ms), the longest interval
// after a change and how many of its intervals exceed 33 ms, and the programs the render thread compiled itself during the show.
//
// `--before` builds every program in the frame that first needs it, as the layer did before programs
// were built ahead (KXContext::setBuildsProgramsAhead(false)); the shader cache is the driver's
// (MESA_SHADER_CACHE_DIR: a fresh folder for a cold cache, one filled by an earlier run for a warm one).
// Run under xvfb on llvmpipe (LP_NUM_THREADS is 8 unless set). Args: --changes N (default 30),
// --every-ms M (default 2000), --before.
#include "app/modules/patch/VexelPatch.h"
#include "bench/support/BenchPercentile.h"
#include "bench/support/BenchRendererShutdown.h"
#include "engine/core/hzx_feature_flags.h"
#include "foundation/utils/QRVNDispatch.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererDestination.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "platform/kestrix/KXContext.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Notes the time of every presented frame; allocates nothing per frame.
class FrameClock : public HZXRendererDestination {
public:
    explicit FrameClock(std::size_t capacity) : stamps_(capacity) {}
    void update(const std::shared_ptr<KXImage>&, const std::shared_ptr<KXImage>&) override {
        const std::size_t i = count_.load();
        if (recording_.load() && i < stamps_.size()) {
            stamps_[i] = Clock::now();
            count_.store(i + 1);
        }
        presented_.fetch_add(1);
    }
    void rendererReshaped() override {}
    void connectRenderer(HZXRenderer*) override {}
    void disconnectRenderer(HZXRenderer*) override {}
    bool shouldConfirmQuit() override { return false; }

    void begin() {
        count_.store(0);
        recording_.store(true);
    }
    void end() { recording_.store(false); }
    std::uint64_t presented() const { return presented_.load(); }
    std::vector<double> intervals() const {
        std::vector<double> out;
        const std::size_t n = count_.load();
        for (std::size_t i = 1; i < n; ++i) out.push_back(std::chrono::duration<double, std::milli>(stamps_[i] - stamps_[i - 1]).count());
        return out;
    }

private:
    std::vector<Clock::time_point> stamps_;
    std::atomic<std::size_t> count_{0};
    std::atomic<bool> recording_{false};
    std::atomic<std::uint64_t> presented_{0};
};

void setKnob(const std::shared_ptr<HZXPatch>& patch, const std::string& module, const QString& name, double value) {
    const auto modules = patch->modulesByName();
    const auto found = modules.find(module);
    if (found == modules.end()) return;
    const auto param = std::dynamic_pointer_cast<HZXParamScalar>(found->second->params().at(name));
    if (param) param->setValueFromRemoteControl(value);
}

double loadAverage() {
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

// Runs the event loop for `ms` milliseconds of the show (the main thread is idle in between, as a UI is).
void runFor(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

struct Change {
    const char* module;
    const char* control;
    double value;
    const char* what;
};

// Each step leaves the rack in a state it has not been in before (a chain not drawn yet).
const Change kShow[] = {
    {"kaleidoscope", "divisions", 4.25, "kaleidoscope on"},
    {"transform", "angle", 30.0, "transform turned"},
    {"mixer", "controlA", 0.0, "level A to 0"},
    {"mixer", "controlA", 0.6, "level A off 0"},
    {"oscA", "fmAmount", 0.5, "modulation on A"},
    {"trails", "controlFbk", 0.5, "trails on"},
    {"mixer", "controlB", 0.0, "level B to 0"},
    {"oscB", "fmAmount", 0.5, "modulation on B"},
    {"kaleidoscope", "divisions", 0.0, "kaleidoscope off"},
    {"mixer", "controlB", 0.4, "level B off 0"},
    {"oscC", "fmAmount", 0.5, "modulation on C"},
    {"transform", "angle", 0.0, "transform back"},
    {"mixer", "controlC", 0.0, "level C to 0"},
    {"kaleidoscope", "divisions", 6.0, "kaleidoscope on again"},
    {"mixer", "controlC", 0.7, "level C off 0"},
    {"trails", "controlFbk", 0.0, "trails off"},
    {"oscA", "fmAmount", 0.0, "modulation off A"},
    {"transform", "angle", 45.0, "transform turned again"},
    {"mixer", "controlA", 1.0, "level A to 1"},
    {"oscB", "fmAmount", 0.0, "modulation off B"},
    {"trails", "controlFbk", 0.3, "trails on again"},
    {"mixer", "controlB", 1.0, "level B to 1"},
    {"kaleidoscope", "divisions", 0.0, "kaleidoscope off again"},
    {"oscC", "fmAmount", 0.0, "modulation off C"},
    {"mixer", "controlC", 1.0, "level C to 1"},
    {"transform", "angle", 0.0, "transform back again"},
    {"oscA", "fmAmount", 0.8, "modulation on A again"},
    {"mixer", "controlA", 0.0, "level A to 0 again"},
    {"kaleidoscope", "divisions", 3.0, "kaleidoscope on, third"},
    {"trails", "controlFbk", 0.0, "trails off again"},
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("LP_NUM_THREADS")) qputenv("LP_NUM_THREADS", "8");  // llvmpipe's rasterizer threads
    QApplication app(argc, argv);
    QRVNDispatch::markMainQueue();
    feature_set_hd(1);
    int changes = int(std::size(kShow)), everyMs = 2000;
    bool before = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--before") == 0) before = true;
        if (i + 1 < argc && std::strcmp(argv[i], "--changes") == 0) changes = std::clamp(std::atoi(argv[i + 1]), 1, int(std::size(kShow)));
        if (i + 1 < argc && std::strcmp(argv[i], "--every-ms") == 0) everyMs = std::max(100, std::atoi(argv[i + 1]));
    }

    auto config = std::make_shared<HZXRackConfig>();
    config->setCurrentPatchVersion(VexelPatch::kCurrentPatchVersion);
    config->setPatchClass([] { return VexelPatch::make(); });
    auto rack = HZXRackController::create(config, nullptr);
    auto renderer = HZXRenderer::create(rack->renderQueue());
    const auto link = HZXRendererRackLink::connect(renderer, rack);
    renderer->setupKestrixWithRenderingDimensions(QSizeF(1280, 720));
    renderer->setOutputDims(QSizeF(1280, 720));
    auto context = renderer->kestrixContext();
    if (!context) {
        std::printf("no GL context\n");
        return 1;
    }
    // Before the render queue has drawn anything with it.
    if (before) context->setBuildsProgramsAhead(false);
    auto clock = std::make_shared<FrameClock>(std::size_t(changes * everyMs / 16 * 2 + 1200));
    renderer->connectDestination(clock);
    rack->newInitPatch();
    renderer->start();
    runFor(3000);  // the rack's start, not part of the show
    const auto patch = rack->workingPatchController();

    std::printf("%s, load %.1f, %d changes every %d ms\n", before ? "programs built in the frame (before)" : "programs built ahead",
                loadAverage(), changes, everyMs);
    const auto builtInFrames = context->programsBuiltInFrames();
    const auto built = context->programsBuilt();
    clock->begin();
    std::vector<double> afterChange;
    for (int c = 0; c < changes; ++c) {
        const std::size_t from = clock->intervals().size();
        setKnob(patch, kShow[c].module, kShow[c].control, kShow[c].value);
        runFor(everyMs);
        const auto all = clock->intervals();
        double longest = 0;
        int over = 0;
        for (std::size_t i = from; i < all.size(); ++i) {
            longest = std::max(longest, all[i]);
            over += all[i] > 33.0;
        }
        afterChange.push_back(longest);
        KXContext::FramePasses passes;
        rack->renderQueue()->dispatchSyncToQueue([&] { passes = context->passesInLastFrame(); });
        std::printf("  %-26s longest interval %7.1f ms, %3d over 33 ms  (at its end a frame draws %llu fused and %llu other passes)\n",
                    kShow[c].what, longest, over, static_cast<unsigned long long>(passes.fused),
                    static_cast<unsigned long long>(passes.unfused));
    }
    clock->end();
    const auto intervals = clock->intervals();
    const double longest = intervals.empty() ? 0 : *std::max_element(intervals.begin(), intervals.end());
    const auto late = std::count_if(intervals.begin(), intervals.end(), [](double v) { return v > 33.0; });
    std::printf("  frames %zu  interval median %.2f ms  p99 %.2f ms  max %.1f ms  >33 ms %ld  changes with an interval >33 ms %ld\n",
                intervals.size(), benchPercentile(intervals, 0.5), benchPercentile(intervals, 0.99), longest, long(late),
                long(std::count_if(afterChange.begin(), afterChange.end(), [](double v) { return v > 33.0; })));
    std::printf("  programs built %llu, of them in frames %llu; load at the end %.1f\n",
                static_cast<unsigned long long>(context->programsBuilt() - built),
                static_cast<unsigned long long>(context->programsBuiltInFrames() - builtInFrames), loadAverage());
    context.reset();
    bench_support::shutDownRenderer(renderer, rack);
    return 0;
}
