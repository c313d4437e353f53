// The factory default rack, built through the patch template by the rack controller, rendered for 600
// frames at 640x480, 1280x720 and 1920x1080, back to back (each frame finished with glFinish before the
// next starts; no display link). Reported per size: frames per second, GPU passes per frame and the time
// outside GL (the renderer's own frame timings).
//
// Until the oscillators and the mixer exist, the module types without controllers are stand-ins with
// their ports, and the mixer's stand-in puts a moving test image on "maxOut", so the transform (turned),
// the kaleidoscope (4.25 divisions) and the trails (0.5) all work on a picture that changes every frame.
#include "app/modules/base/VexelModuleController.h"
#include "app/modules/patch/VexelPatch.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/render/HZXFilter.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "platform/kestrix/KXContext.h"

#include <QApplication>
#include <QOpenGLFunctions_3_3_Core>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

namespace {

// A moving test picture: bands and a circle that travel with the time.
class MovingPicture : public HZXFilter {
public:
    std::string kernelSource() override {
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

class StandIn : public VexelModuleController {
public:
    explicit StandIn(QString type) : type_(std::move(type)) {}
    QString className() const override { return type_; }
    void setup() override {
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
        return HZXModuleClass{"Vexel" + type, [type] {
                                  return std::static_pointer_cast<HZXModuleController>(std::make_shared<StandIn>(type));
                              }};
    }
};

void setKnob(const std::shared_ptr<HZXPatch>& patch, const std::string& module, const QString& name, double value) {
    const auto modules = patch->modulesByName();
    const auto param = std::dynamic_pointer_cast<HZXParamScalar>(modules.at(module)->params().at(name));
    param->setValueImmediatelyDuringCreateInitPatch(value);
}

void BM_InitialPatch600Frames(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    feature_set_hd(1);
    auto config = std::make_shared<HZXRackConfig>();
    config->setCurrentPatchVersion(VexelPatch::kCurrentPatchVersion);
    config->setPatchClass([] { return std::make_shared<BenchTemplate>(); });
    auto rack = HZXRackController::create(config, nullptr);
    auto renderer = HZXRenderer::create(rack->renderQueue());
    rack->connectToRenderer(renderer);
    renderer->setupKestrixWithRenderingDimensions(QSizeF(width, height));
    renderer->setOutputDims(QSizeF(width, height));
    rack->newInitPatch();
    renderer->stop();
    const auto patch = rack->workingPatchController();
    if (!renderer->kestrixContext() || !patch || patch->moduleControllers().size() != 16) {
        state.SkipWithError("no GL context or the initial patch was not built");
        return;
    }
    setKnob(patch, "transform", "angle", 30);
    setKnob(patch, "kaleidoscope", "divisions", 4.25);
    setKnob(patch, "trails", "controlFbk", 0.5);

    auto queue = rack->renderQueue();
    auto context = renderer->kestrixContext();
    double time = 0.0;
    auto frame = [&] {
        queue->dispatchSyncToQueue([&] {
            renderer->runOneFrameAt(time, 1.0 / 60.0);
            context->functions().glFinish();
        });
        time += 1.0 / 60.0;
    };
    for (int i = 0; i < 10; ++i) frame();  // programs built, pool filled

    std::int64_t outside = 0;
    std::int64_t total = 0;
    std::uint64_t passes = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const std::uint64_t passesBefore = context->passesDrawn();
        const auto start = std::chrono::steady_clock::now();
        frame();
        total += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        passes += context->passesDrawn() - passesBefore;
        outside += renderer->lastFrameTimings().outsideGLNanos;
        ++frames;
    }
    const double seconds = double(total) / 1e9;
    state.counters["fps"] = seconds > 0 ? double(frames) / seconds : 0.0;
    state.counters["passes_per_frame"] = frames ? double(passes) / double(frames) : 0.0;
    state.counters["outsideGL_us"] = frames ? double(outside) / 1000.0 / double(frames) : 0.0;
    state.counters["outsideGL_pct"] = total > 0 ? 100.0 * double(outside) / double(total) : 0.0;
    rack.reset();
    renderer.reset();
}

}  // namespace

BENCHMARK(BM_InitialPatch600Frames)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Iterations(600)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QRVNDispatch::markMainQueue();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
