// The factory default rack as it ships (three oscillators, the mixer's maximum, transform, kaleidoscope,
// trails, main output fed back into oscillator A), built through the patch template by the rack
// controller, and the same rack with the kaleidoscope (4.25 divisions) and the trails (0.5) on, at
// 640x480, 1280x720 and 1920x1080. Beside it, in the same process and GL context, alternating with it in
// blocks of frames, a hand-written raw-GL reference draws the same picture in one pass per frame: the
// three oscillators evaluated procedurally at the kaleidoscope's folded coordinates, their maximum, and
// the trails' feedback from the last frame's texture. Like the rack's frame it ends in two pictures:
// the one shown (sRGB-encoded 8-bit, GL's own sRGB framebuffer encoding) and the linear half-float one
// the next frame reads back. A second reference, drawn in blocks of its own, writes only the linear
// picture (one target, nothing shown): the cost of the oscillators, kaleidoscope and trails alone.
//
// With VEXEL_BENCH_STAGE_EXACT set, the rack's fused programs are the general ones rounding every stage
// as stored (KXContext::setFusedStagesRoundAsStored), as they were before specialisation.
//
// Every frame is finished with glFinish before the next starts (no display link). Reported per case,
// as medians over the blocks: the rack's and the references' frames per second and the ratios (rack
// over reference), the rack's fused and unfused passes per frame and its time outside GL (share of the
// frame), split into the core's update and the pull (milliseconds a frame).
//
// Scenes 2 and 3 add a performer on the snapshot pad: four snapshots saved with different knobs, then one
// pad move per frame for the whole run, so the parameter core blends every knob every frame (the LFOs
// drive the oscillators' frequency-modulation inputs in every scene, through the factory normals).
// Scene 3 also cables the signal processor and the crossfader between the mixer and the transform.
//
// The module types without controllers yet (video in and external connections) are stand-ins with
// their ports; in the factory rack none of them draws.
#include "app/modules/base/VexelModuleController.h"
#include "app/modules/patch/VexelPatch.h"
#include "app/modules/snapshot_pad/VexelSnapshotPad.h"
#include "engine/model/patch/HZXSnapshotPad.h"
#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/model/runtime/ports/HZXPortOut.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/model/patch/HZXRackController.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRackLink.h"
#include "platform/kestrix/KXContext.h"

#include <QApplication>
#include <QOpenGLFunctions_3_3_Core>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

namespace {

class StandIn : public VexelModuleController {
public:
    explicit StandIn(QString type) : type_(std::move(type)) {}
    QString className() const override { return type_; }
    void setup() override {
        static const std::map<QString, std::pair<std::vector<QString>, std::vector<QString>>> ports = {
            {"DualLFO", {{}, {"outA", "outB"}}},
            {"LFO", {{}, {"out"}}},
            {"VideoIn", {{}, {"compositeOut"}}}};
        const auto found = ports.find(type_);
        if (found == ports.end()) return;
        for (const auto& in : found->second.first) addPortInput(in, in);
        for (const auto& out : found->second.second) addPortOutput(out, out, out == QLatin1String("outA") || out == QLatin1String("outB") ? HZXPortContentTypeControl : HZXPortContentTypeImage);
    }

private:
    QString type_;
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

// The reference: one program, two textures of the frame's size taking turns as output and last frame.
constexpr const char* kVertex = R"(#version 330 core
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(#version 330 core
uniform vec2 dims;
uniform float phase[3];
uniform vec3 colour[3];
uniform float cycles;
uniform float count;
uniform float angle;
uniform float feedback;
uniform sampler2D lastFrame;
out vec4 fragColor;
#ifdef SHOWN
layout(location = 1) out vec4 kept;
#endif
const float kTwoPi = 6.28318530718;

float oscillator(vec2 q, float phaseOffset) {
  float ph = phaseOffset + ((dims.y - q.y) / dims.y + q.x / (dims.x * dims.y)) * cycles;
  float s = clamp(1.0 - mod(ph, 1.0), 0.0000001, 0.9999999);
  float t = mod(1.0 - s, 1.0);
  return t <= 0.5 ? t / 0.5 : 2.0 - t / 0.5;  // the triangle of shape 0.5
}

void main() {
  vec2 L = gl_FragCoord.xy;
  vec2 q = L;
  if (count != 0.0) {
    vec2 C = dims * 0.5;
    vec2 p = L - C;
    float r = length(p);
    float a = (r > 0.0 ? atan(p.y, p.x) : 0.0) + angle + kTwoPi;
    if (count < 1.0) {
      p = r * vec2(cos(abs(a)), sin(abs(a)));
    } else {
      float wedge = kTwoPi / floor(count);
      float k = abs(mod(a, wedge) - wedge * 0.5);
      p = r * vec2(cos(k + angle), sin(k + angle));
    }
    p += C;
    vec2 t = floor(p / dims);
    vec2 folded = dims - mod(p, dims);
    if (mod(t.x, 2.0) == 1.0) p.x = folded.x;
    if (mod(t.y, 2.0) == 1.0) p.y = folded.y;
    q = p;
  }
  vec3 mixed = max(colour[0] * oscillator(q, phase[0]), max(colour[1] * oscillator(q, phase[1]), colour[2] * oscillator(q, phase[2])));
  vec3 last = texelFetch(lastFrame, ivec2(L), 0).rgb;
  fragColor = vec4(max(mixed, last * feedback), 1.0);
#ifdef SHOWN
  kept = fragColor;  // GL encodes fragColor into the sRGB target as it stores it
#endif
}
)";

class RawGLReference {
public:
    // shown: the frame also writes the picture shown, sRGB-encoded, beside the linear last frame.
    RawGLReference(QOpenGLFunctions_3_3_Core& gl, int width, int height, bool shown)
        : gl_(gl), width_(width), height_(height), shown_(shown) {
        std::string fragment = kFragment;
        if (shown) fragment.insert(fragment.find('\n') + 1, "#define SHOWN\n");
        const GLuint vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, fragment.c_str());
        program_ = gl_.glCreateProgram();
        gl_.glAttachShader(program_, vs);
        gl_.glAttachShader(program_, fs);
        gl_.glLinkProgram(program_);
        GLint ok = 0;
        gl_.glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        valid_ = ok != 0;
        gl_.glDeleteShader(vs);
        gl_.glDeleteShader(fs);
        gl_.glGenVertexArrays(1, &vao_);
        gl_.glGenTextures(3, textures_);
        gl_.glGenFramebuffers(2, framebuffers_);
        auto makeTexture = [&](GLuint texture, GLenum format) {
            gl_.glBindTexture(GL_TEXTURE_2D, texture);
            gl_.glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
            gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        };
        if (shown) makeTexture(textures_[2], GL_SRGB8_ALPHA8);
        for (int i = 0; i < 2; ++i) {
            makeTexture(textures_[i], GL_RGBA16F);
            gl_.glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[i]);
            if (shown) {  // 0: the picture shown, 1: the last frame the next one reads
                gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_[2], 0);
                gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, textures_[i], 0);
                const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
                gl_.glDrawBuffers(2, both);
            } else {
                gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_[i], 0);
            }
            valid_ = valid_ && gl_.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            gl_.glClearColor(0, 0, 0, 1);
            gl_.glClear(GL_COLOR_BUFFER_BIT);
        }
        gl_.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl_.glBindTexture(GL_TEXTURE_2D, 0);
        dims_ = gl_.glGetUniformLocation(program_, "dims");
        phase_ = gl_.glGetUniformLocation(program_, "phase");
        colour_ = gl_.glGetUniformLocation(program_, "colour");
        cycles_ = gl_.glGetUniformLocation(program_, "cycles");
        count_ = gl_.glGetUniformLocation(program_, "count");
        angle_ = gl_.glGetUniformLocation(program_, "angle");
        feedback_ = gl_.glGetUniformLocation(program_, "feedback");
        lastFrame_ = gl_.glGetUniformLocation(program_, "lastFrame");
    }
    ~RawGLReference() {
        gl_.glDeleteFramebuffers(2, framebuffers_);
        gl_.glDeleteTextures(3, textures_);
        gl_.glDeleteVertexArrays(1, &vao_);
        gl_.glDeleteProgram(program_);
    }
    bool isValid() const { return valid_; }

    // One frame: the oscillators' phase advanced as the module does at 59.88 Hz.
    void frame(double count, double feedback) {
        const double f = 59.88;
        phase_value_ = std::fmod(phase_value_ + f * 0.016666667, 1.0);
        const int out = frame_ & 1;
        gl_.glBindFramebuffer(GL_FRAMEBUFFER, framebuffers_[out]);
        gl_.glViewport(0, 0, width_, height_);
        gl_.glUseProgram(program_);
        gl_.glBindVertexArray(vao_);
        gl_.glActiveTexture(GL_TEXTURE0);
        gl_.glBindTexture(GL_TEXTURE_2D, textures_[1 - out]);
        gl_.glUniform1i(lastFrame_, 0);
        gl_.glUniform2f(dims_, float(width_), float(height_));
        const GLfloat phases[3] = {float(phase_value_), float(phase_value_), float(phase_value_)};
        gl_.glUniform1fv(phase_, 3, phases);
        const GLfloat colours[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        gl_.glUniform3fv(colour_, 3, colours);
        gl_.glUniform1f(cycles_, float(0.016666667 * f));
        gl_.glUniform1f(count_, float(count));
        gl_.glUniform1f(angle_, float(std::fmod(float(count), 1.0f) * 3.14159265358979));
        gl_.glUniform1f(feedback_, float(feedback));
        if (shown_) gl_.glEnable(GL_FRAMEBUFFER_SRGB);
        gl_.glDrawArrays(GL_TRIANGLES, 0, 3);
        if (shown_) gl_.glDisable(GL_FRAMEBUFFER_SRGB);
        ++frame_;
    }

private:
    GLuint compile(GLenum type, const char* source) {
        const GLuint shader = gl_.glCreateShader(type);
        gl_.glShaderSource(shader, 1, &source, nullptr);
        gl_.glCompileShader(shader);
        return shader;
    }
    QOpenGLFunctions_3_3_Core& gl_;
    int width_, height_;
    bool shown_;
    // The two last-frame pictures taking turns, and the picture shown.
    GLuint program_ = 0, vao_ = 0, textures_[3] = {0, 0, 0}, framebuffers_[2] = {0, 0};
    GLint dims_ = -1, phase_ = -1, colour_ = -1, cycles_ = -1, count_ = -1, angle_ = -1, feedback_ = -1, lastFrame_ = -1;
    bool valid_ = false;
    double phase_value_ = 0;
    int frame_ = 0;
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void cable(const std::shared_ptr<HZXPatch>& patch, const std::string& from, const QString& out, const std::string& to,
           const QString& in) {
    const auto modules = patch->modulesByName();
    auto source = std::dynamic_pointer_cast<HZXPortOut>(modules.at(from)->getPort(out));
    auto destination = std::dynamic_pointer_cast<HZXPortIn>(modules.at(to)->getPort(in));
    if (source && destination) destination->connectTo(source, nullptr);
}

// Args: width, height, scene (0 the rack as it ships, 1 kaleidoscope and trails on, 2 as shipped with a
// pad move every frame, 3 that and the signal processor and crossfader cabled after the mixer).
void BM_InitialPatch(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const int scene = int(state.range(2));
    const bool effects = scene == 1;
    const bool padDrag = scene >= 2;
    feature_set_hd(1);
    auto config = std::make_shared<HZXRackConfig>();
    config->setCurrentPatchVersion(VexelPatch::kCurrentPatchVersion);
    config->setPatchClass([] { return std::make_shared<BenchTemplate>(); });
    auto rack = HZXRackController::create(config, nullptr);
    auto renderer = HZXRenderer::create(rack->renderQueue());
    const auto link = HZXRendererRackLink::connect(renderer, rack);
    renderer->setupKestrixWithRenderingDimensions(QSizeF(width, height));
    renderer->setOutputDims(QSizeF(width, height));
    rack->newInitPatch();
    renderer->stop();
    const auto patch = rack->workingPatchController();
    if (!renderer->kestrixContext() || !patch || patch->moduleControllers().size() != 16) {
        state.SkipWithError("no GL context or the initial patch was not built");
        return;
    }
    const double divisions = effects ? 4.25 : 0.0, trails = effects ? 0.5 : 0.0;
    setKnob(patch, "kaleidoscope", "divisions", divisions);
    setKnob(patch, "trails", "controlFbk", trails);
    const double feedback = 1.0 - std::pow(1.0 - trails, 3.0);  // the trails' cubic-out curve

    auto queue = rack->renderQueue();
    auto context = renderer->kestrixContext();
    if (qEnvironmentVariableIsSet("VEXEL_BENCH_STAGE_EXACT")) {
        // The rack's programs as they were before specialisation: general, every stage rounded as stored.
        queue->dispatchSyncToQueue([&] {
            context->setFusedStagesRoundAsStored(true);
            context->setSpecialisationEnabled(false);
        });
    }
    if (padDrag) {  // the LFOs' modulation heard by the oscillators
        for (const char* osc : {"oscA", "oscB", "oscC"}) setKnob(patch, osc, "fmAmount", 0.5);
    }
    if (scene == 3) {
        cable(patch, "mixer", "maxOut", "sigProc", "inputA");
        cable(patch, "sigProc", "out", "crossfader", "inA");
        cable(patch, "crossfader", "out", "transform", "transformIn");
    }
    std::shared_ptr<HZXSnapshotPad> pad;
    if (padDrag) {
        auto padModule = std::dynamic_pointer_cast<VexelSnapshotPad>(patch->modulesByName().at("snapshotPad"));
        pad = padModule ? padModule->pad() : nullptr;
        if (!pad) {
            state.SkipWithError("no snapshot pad");
            return;
        }
    }
    std::unique_ptr<RawGLReference> reference, linearReference;
    queue->dispatchSyncToQueue([&] {
        context->executeOpenGLNoContextSwitch([&] {
            reference = std::make_unique<RawGLReference>(context->functions(), width, height, true);
            linearReference = std::make_unique<RawGLReference>(context->functions(), width, height, false);
        });
    });
    if (!reference->isValid() || !linearReference->isValid()) {
        state.SkipWithError("a reference program or its framebuffers did not build");
        return;
    }
    double time = 0.0;
    KXContext::FramePasses passes;
    int frameIndex = 0;
    auto rackFrame = [&] {
        if (pad) {  // one pad move per frame, round the pad
            const double a = 0.05 * frameIndex++;
            pad->padPositionUpdatedFromView(0.5 + 0.45 * std::cos(a), 0.5 + 0.45 * std::sin(a));
        }
        queue->dispatchSyncToQueue([&] {
            renderer->runOneFrameAt(time, 1.0 / 60.0);
            context->functions().glFinish();
            passes = context->passesInLastFrame();
        });
        time += 1.0 / 60.0;
    };
    auto referenceFrame = [&](RawGLReference& which) {
        queue->dispatchSyncToQueue([&] {
            context->executeOpenGLNoContextSwitch([&] {
                which.frame(divisions, feedback);
                context->functions().glFinish();
            });
        });
    };
    if (pad) {  // four snapshots, each with other knobs, then a drag that lasts the whole run
        const auto saving = pad;
        pad.reset();
        for (std::uint8_t slot = 0; slot < 4; ++slot) {
            setKnob(patch, "transform", "angle", 30.0 * slot);
            setKnob(patch, "oscA", "frequency", 0.5 + 0.5 * slot);
            rackFrame();
            saving->saveSnapshotToSlotFromUI(slot);
            rackFrame();
        }
        pad = saving;
        pad->padPositionUpdatesFromViewStarted();
    }
    // Programs built, pools filled, and past the frames after which the rack's fused programs specialised
    // on its settings are asked for (KXContext::specialisationHoldFrames).
    const int warming = 10 + int(context->specialisationHoldFrames());
    for (int i = 0; i < warming; ++i) {
        rackFrame();
        if (i >= 10) continue;
        referenceFrame(*reference);
        referenceFrame(*linearReference);
    }

    // Under load the builder's thread (it runs below the frame loop) may still be compiling the rack's
    // programs, and the frames meanwhile draw the chain in the passes that are ready: the timed blocks
    // start once nothing has been outstanding for a few frames (or after 3000 frames, whichever first).
    for (int settled = 0, i = 0; settled < 5 && i < 3000; ++i) {
        rackFrame();
        size_t outstanding = 0;
        queue->dispatchSyncToQueue([&] { outstanding = context->programBuildsOutstanding(); });
        settled = outstanding == 0 ? settled + 1 : 0;
    }

    constexpr int kBlock = 60;
    std::vector<double> rackFps, referenceFps, ratios, linearFps, linearRatios, outsidePct, fused, unfused, updateMs, pullMs;
    for (auto _ : state) {
        std::int64_t outside = 0, update = 0, pull = 0;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) {
            rackFrame();
            const auto timings = renderer->lastFrameTimings();
            outside += timings.outsideGLNanos;
            update += timings.updateNanos;
            pull += timings.pullNanos;
        }
        const double rackSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) referenceFrame(*reference);
        const double referenceSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlock; ++i) referenceFrame(*linearReference);
        const double linearSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rackFps.push_back(kBlock / rackSeconds);
        referenceFps.push_back(kBlock / referenceSeconds);
        ratios.push_back(referenceSeconds / rackSeconds);
        linearFps.push_back(kBlock / linearSeconds);
        linearRatios.push_back(linearSeconds / rackSeconds);
        outsidePct.push_back(100.0 * double(outside) / 1e9 / rackSeconds);
        updateMs.push_back(double(update) / 1e6 / kBlock);
        pullMs.push_back(double(pull) / 1e6 / kBlock);
        fused.push_back(double(passes.fused));
        unfused.push_back(double(passes.unfused));
    }
    state.counters["rack_fps"] = median(rackFps);
    state.counters["reference_fps"] = median(referenceFps);
    state.counters["ratio"] = median(ratios);
    state.counters["linear_reference_fps"] = median(linearFps);
    state.counters["linear_ratio"] = median(linearRatios);
    state.counters["ratio_to_32fps"] = median(rackFps) / 32.0;
    state.counters["fused_passes"] = median(fused);
    state.counters["unfused_passes"] = median(unfused);
    state.counters["outsideGL_pct"] = median(outsidePct);
    // Outside GL split: the core's update (the pad's blend of every knob) and the pull, per frame.
    state.counters["update_ms"] = median(updateMs);
    state.counters["pull_ms"] = median(pullMs);
    if (pad) pad->padPositionUpdatesFromViewComplete();
    queue->dispatchSyncToQueue([&] {
        context->executeOpenGLNoContextSwitch([&] {
            reference.reset();
            linearReference.reset();
        });
        context->releaseThread();  // the renderer's context goes with it on this thread
    });
    context.reset();
    rack.reset();
    renderer.reset();
}

}  // namespace

BENCHMARK(BM_InitialPatch)
    ->ArgNames({"w", "h", "scene"})
    ->Args({640, 480, 0})
    ->Args({640, 480, 1})
    ->Args({640, 480, 2})
    ->Args({640, 480, 3})
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 2})
    ->Args({1280, 720, 3})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 2})
    ->Args({1920, 1080, 3})
    ->Iterations(7)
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
