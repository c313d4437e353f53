// What a 1280x720 camera adds to a frame shaped like the initial patch (three oscillators, a
// mixer, a kaleidoscope, trails with feedback, the output's sRGB pass), per camera pixel format.
// Every iteration draws one frame without the camera and one with it, in turn, each finished with
// glFinish, so both sides are measured in the same run; the camera side uploads a new frame every
// time (two frames of the test source's pattern, in its memory layout, alternate) and mixes it
// into the output. Counters (medians over the repetitions): base_ms, camera_ms, added_ms, ratio.
//
// Run under xvfb with QT_QPA_PLATFORM=xcb.
#include "engine/render/video_in/HZXImageBufferToKXImageAdapter.h"
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilter.h"
#include "platform/kestrix/KXFilterConvertToSRGB.h"
#include "platform/kestrix/KXImage.h"
#include "tests/engine/render/video_in/CameraTestSupport.h"

#include <QGuiApplication>
#include <QOpenGLFunctions_3_3_Core>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A filter whose kernel and names are set before its first draw.
class Kernel : public KXFilter {
 public:
  std::string kernelSource() override { return source; }
  std::vector<std::string> inputNames() override { return inputs; }
  std::vector<std::string> controlNames() override { return controls; }
  bool automaticallyCreatesContextDimensionsUniform() override { return dimensions; }
  std::string source;
  std::vector<std::string> inputs, controls;
  bool dimensions = false;
};

// The frame: three oscillators into a mixer, a kaleidoscope, trails, a blend with the camera (or
// black), the output's sRGB pass.
struct Patch {
  explicit Patch(const std::shared_ptr<KXContext>& c) : context(c) {
    const char* osc =
        "void main() { vec2 p = kx_location; kx_output = 0.5 + 0.5 * sin(vec3(p.x * kx_fx + kx_time, "
        "p.y * kx_fy + kx_time * 1.3, (p.x + p.y) * 0.01 + kx_time * 0.7)); }\n";
    for (auto& o : oscillators) {
      o = filter<Kernel>(osc, {}, {"time", "fx", "fy"});
    }
    mixer = filter<Kernel>(
        "void main() { kx_output = (texture(kx_a, kx_location).rgb + texture(kx_b, kx_location).rgb + "
        "texture(kx_c, kx_location).rgb) / 3.0; }\n",
        {"a", "b", "c"}, {});
    kaleidoscope = filter<Kernel>(
        "void main() { vec2 c = kx_contextDimensions * 0.5; vec2 q = c - abs(gl_FragCoord.xy - c); "
        "kx_output = texture(kx_input, q).rgb; }\n",
        {"input"}, {}, true);
    trails = filter<Kernel>(
        "void main() { kx_output = mix(texture(kx_input, kx_location).rgb, texture(kx_previous, kx_location).rgb, "
        "0.8); }\n",
        {"input", "previous"}, {});
    blend = filter<Kernel>(
        "void main() { kx_output = mix(texture(kx_input, kx_location).rgb, texture(kx_camera, kx_location).rgb, "
        "0.5); }\n",
        {"input", "camera"}, {});
    output = KXFilter::filterWithContext<KXFilterConvertToSRGB>(context);
    mixer->setInput("a", oscillators[0]);
    mixer->setInput("b", oscillators[1]);
    mixer->setInput("c", oscillators[2]);
    kaleidoscope->setInput("input", mixer);
    trails->setInput("input", kaleidoscope);
    blend->setInput("input", trails);
    output->setInput(blend);
    previous = context->blackImage();
  }

  template <class T>
  std::shared_ptr<T> filter(const char* source, std::vector<std::string> inputs, std::vector<std::string> controls,
                            bool dims = false) {
    auto f = KXFilter::filterWithContext<T>(context);
    f->source = source;
    f->inputs = std::move(inputs);
    f->controls = std::move(controls);
    f->dimensions = dims;
    return f;
  }

  // One frame at time t with `camera` (or black) blended in, finished on the GPU.
  void frame(double t, const std::shared_ptr<KXDrawable>& camera) {
    for (int i = 0; i < 3; ++i) {
      oscillators[size_t(i)]->setControl("time", t * (1.0 + 0.1 * i));
      oscillators[size_t(i)]->setControl("fx", 0.01 + 0.005 * i);
      oscillators[size_t(i)]->setControl("fy", 0.02 - 0.004 * i);
    }
    trails->setInput("previous", previous);
    blend->setInput("camera", camera ? camera : std::shared_ptr<KXDrawable>(context->blackImage()));
    std::shared_ptr<KXImage> shown = output->drawWithContext(*context);
    previous = trails->cachedOutput() ? trails->cachedOutput() : shown;
    context->flush();
    context->functions().glFinish();
  }

  std::shared_ptr<KXContext> context;
  std::array<std::shared_ptr<Kernel>, 3> oscillators;
  std::shared_ptr<Kernel> mixer, kaleidoscope, trails, blend;
  std::shared_ptr<KXFilterConvertToSRGB> output;
  std::shared_ptr<KXImage> previous;
};

std::shared_ptr<KXContext> g_context;

void BM_CameraFrame(benchmark::State& state) {
  const auto format = PWPixelFormat(state.range(0));
  Patch patch(g_context);
  HZXImageBufferToKXImageAdapter adapter(g_context);
  const std::shared_ptr<HZXCameraFrame> frames[2] = {patternFrame(format, kWidth, kHeight, 0, 0),
                                                     patternFrame(format, kWidth, kHeight, 0, 9)};
  g_context->makeCurrentContext();
  double t = 0;
  for (int i = 0; i < 10; ++i) {  // warm up: programs, pool
    patch.frame(t += 1.0 / 60, nullptr);
    patch.frame(t += 1.0 / 60, adapter.convert(*frames[i % 2]));
  }
  double base = 0, camera = 0;
  int64_t n = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto a = Clock::now();
    patch.frame(t += 1.0 / 60, nullptr);
    auto b = Clock::now();
    patch.frame(t += 1.0 / 60, adapter.convert(*frames[n % 2]));
    auto c = Clock::now();
    base += std::chrono::duration<double, std::milli>(b - a).count();
    camera += std::chrono::duration<double, std::milli>(c - b).count();
    ++n;
  }
  state.counters["base_ms"] = base / double(n);
  state.counters["camera_ms"] = camera / double(n);
  state.counters["added_ms"] = (camera - base) / double(n);
  state.counters["ratio"] = camera / base;
  state.SetLabel(pwPixelFormatName(format));
}

}  // namespace

BENCHMARK(BM_CameraFrame)
    ->DenseRange(0, 6)
    ->Iterations(120)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  g_context = KXContext::contextWithDimensions({kWidth, kHeight});
  if (!g_context) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  g_context.reset();
  return 0;
}
