// A chain of 8 dependent pointwise passes at 1280x720, 300 frames per run: through the Kestrix
// layer unfused and fused, against the same 8 passes written as raw OpenGL in the same process,
// and the layer's chain with every frame read back through pixel buffers. Each pass reads the
// previous pass's output (llvmpipe drops draws that a later draw covers). Counter "fps": frames
// per second of wall time, GPU work finished.
//
// Run under xvfb with QT_QPA_PLATFORM=xcb; argument 0 is the working format (0 RGBA8, 1 RGBA16F).
#include <chrono>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QOpenGLFunctions_3_3_Core>

#include <benchmark/benchmark.h>

#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilter.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXOpenGLTextureAdapter.h"
#include "platform/kestrix/KXPixelReader.h"
#include "platform/kestrix/KXProgram.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 300;
constexpr int kPasses = 8;

// The kernel of every pass: one tap at the pixel, a little arithmetic.
const char* kKernel = "void main() { kx_output = texture(kx_input, kx_location).rgb * kx_gain + vec3(0.002); }\n";

// Does the same arithmetic as kKernel, so the two sides differ only in who issues the passes. A
// rectangle sampler takes pixel coordinates, so gl_FragCoord.xy reads the texel under the fragment
// without scaling.
const char* kRawFragment = R"(#version 330 core
out vec4 kx_fragColor;
uniform sampler2DRect source;
uniform float gain;
void main() { kx_fragColor = vec4(texture(source, gl_FragCoord.xy).rgb * gain + vec3(0.002), 1.0); }
)";

// The names returned here are the ones makeChain hands to setInput and setControl, so they have to
// change together with it and with the kernel.
class Stage : public KXFilter {
 public:
  std::string kernelSource() override { return kKernel; }
  std::vector<std::string> inputNames() override { return {"input"}; }
  std::vector<std::string> controlNames() override { return {"gain"}; }
};

// Shared by every benchmark; main creates it before any of them run and lets go of it while the
// application object still exists.
std::shared_ptr<KXContext> g_context;
KXGLuint g_sourceTexture = 0;

KXPixelFormat formatOf(const benchmark::State& state) {
  return state.range(0) ? KXPixelFormat::RGBA16F : KXPixelFormat::RGBA8;
}

// Fills the source with a gradient and uploads it; the context must already be current. The byte
// casts wrap at 256, so the red of column 300 is 44 and the pattern repeats across the image.
void makeSource() {
  std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 4];
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = uint8_t(x + y);
      p[3] = 255;
    }
  auto& gl = g_context->functions();
  gl.glGenTextures(1, &g_sourceTexture);
  gl.glBindTexture(GL_TEXTURE_RECTANGLE, g_sourceTexture);
  gl.glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // The texture was bound with direct GL calls, which the layer did not see, so its record of the
  // current state no longer holds.
  g_context->gl().invalidate();
}

void setFps(benchmark::State& state, int64_t frames) {
  state.counters["fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

// The same 8 passes as raw GL: two ping-pong targets, one program, one uniform per pass.
struct RawChain {
  // Initialized before the constructor body, which already builds the program through it.
  QOpenGLFunctions_3_3_Core& gl = g_context->functions();
  std::unique_ptr<KXProgram> program;
  GLuint textures[2] = {0, 0};
  GLuint framebuffers[2] = {0, 0};
  GLuint vertexArray = 0;
  GLint gain = -1;

  explicit RawChain(KXPixelFormat format) {
    const bool half = format == KXPixelFormat::RGBA16F;
    program = KXProgram::build(gl, kRawFragment, "raw benchmark pass");
    gl.glGenTextures(2, textures);
    gl.glGenFramebuffers(2, framebuffers);
    gl.glGenVertexArrays(1, &vertexArray);
    for (int i = 0; i < 2; ++i) {
      gl.glBindTexture(GL_TEXTURE_RECTANGLE, textures[i]);
      gl.glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      gl.glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      // Only storage is allocated. The contents start undefined, which is harmless because pass 0
      // covers target 0 and pass 1 covers target 1 before either is read.
      gl.glTexImage2D(GL_TEXTURE_RECTANGLE, 0, half ? GL_RGBA16F : GL_RGBA8, kWidth, kHeight, 0, GL_RGBA,
                      half ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
      gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[i]);
      gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, textures[i], 0);
    }
    gain = gl.glGetUniformLocation(program->name(), "gain");
    g_context->gl().invalidate();
  }
  ~RawChain() {
    gl.glDeleteFramebuffers(2, framebuffers);
    gl.glDeleteTextures(2, textures);
    gl.glDeleteVertexArrays(1, &vertexArray);
    // Released by hand so that the program is gone before the layer's state record is dropped;
    // left to the member's own destructor, it would go after the invalidate.
    program.reset();
    g_context->gl().invalidate();
  }
  // Takes the GL state the passes need (the layer's record of it is dropped).
  void begin() {
    gl.glUseProgram(program->name());
    gl.glUniform1i(gl.glGetUniformLocation(program->name(), "source"), 0);
    // A core profile refuses to draw without a bound vertex array, even an empty one.
    gl.glBindVertexArray(vertexArray);
    gl.glViewport(0, 0, kWidth, kHeight);
    gl.glActiveTexture(GL_TEXTURE0);
    // A sampler object left on unit 0 would override the nearest filtering set on the textures.
    gl.glBindSampler(0, 0);
  }
  void end() { g_context->gl().invalidate(); }
  // Pass p writes target p % 2 and reads the other one, so no pass samples the texture it draws
  // to: pass 0 reads the source and writes 0, pass 1 reads 0 and writes 1, pass 2 reads 1 and
  // writes 0. Needs begin() first, since program, viewport and texture unit are not set here.
  void frame(int frame) {
    for (int pass = 0; pass < kPasses; ++pass) {
      gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[pass % 2]);
      gl.glBindTexture(GL_TEXTURE_RECTANGLE, pass == 0 ? g_sourceTexture : textures[(pass - 1) % 2]);
      // For frame 8 and pass 2 this gives 0.99 - 0.0001 - 0.002 = 0.9879.
      gl.glUniform1f(gain, 0.99f - 0.0001f * float(frame % 7) - 0.001f * float(pass));
      gl.glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    gl.glFlush();
  }
};

void BM_RawGL(benchmark::State& state) {
  RawChain raw(formatOf(state));
  int64_t frames = 0;
  for (auto _ : state) {
    raw.begin();
    for (int frame = 0; frame < kFrames; ++frame) raw.frame(frame);
    // GL calls return before the GPU is done; waiting here puts the drawing itself inside the
    // measured time.
    raw.gl.glFinish();
    raw.end();
    frames += kFrames;
  }
  setFps(state, frames);
}

struct Chain {
  std::vector<std::shared_ptr<Stage>> stages;
};

// `sourceSize` other than the chain's: a camera-sized source, read through the first stage's scaler.
Chain makeChain(KXPixelFormat format, bool fused, KXSize sourceSize = KXSize{kWidth, kHeight}) {
  // These settings live on the shared context and outlast a benchmark, so each chain sets all
  // three instead of relying on what the last one left.
  g_context->setWorkingFormat(format);
  g_context->setFusionEnabled(fused);
  g_context->setCachingEnabled(true);
  Chain chain;
  // Starts as the source texture and then becomes each new stage in turn, which links every stage
  // to the output of the one before.
  std::shared_ptr<KXDrawable> previous =
      KXOpenGLTextureAdapter::adapterWithContext(g_context)->convertTexture(g_sourceTexture, sourceSize);
  for (int pass = 0; pass < kPasses; ++pass) {
    auto stage = KXFilter::filterWithContext<Stage>(g_context);
    stage->setInput("input", previous);
    stage->setControl("gain", 0.99 - 0.001 * pass);
    chain.stages.push_back(stage);
    previous = stage;
  }
  // Warm-up frames: programs, textures and (fused) plans exist before timing.
  for (int frame = 0; frame < 3; ++frame) {
    // The warm-up gains (0.98, 0.9799, 0.9798) lie outside the range drawFrame uses, so the first
    // timed frame is a change too and cannot be answered from a cached result.
    chain.stages.front()->setControl("gain", 0.98 - 0.0001 * frame);
    chain.stages.back()->drawWithContext(*g_context);
    g_context->flush();
  }
  // Keeps GPU work left over from the warm-up out of the first timed frames.
  g_context->functions().glFinish();
  return chain;
}

// The gain steps from 0.99 down to 0.9894 over seven frames and starts again, so neighbouring
// frames never share a value. This also holds where the count restarts: a block of 10 ends on step
// 2 and a run of 300 on step 5, while the next begins on step 0.
void drawFrame(Chain& chain, int frame) {
  // The first stage changes every frame, so the whole chain redraws (as a moving patch does).
  chain.stages.front()->setControl("gain", 0.99 - 0.0001 * (frame % 7));
  // Only the last stage is asked to draw; the earlier ones are reached through their input links.
  chain.stages.back()->drawWithContext(*g_context);
}

void runChain(benchmark::State& state, bool fused, KXSize sourceSize = KXSize{kWidth, kHeight}) {
  Chain chain = makeChain(formatOf(state), fused, sourceSize);
  // Read after makeChain, so the warm-up passes are not counted.
  const uint64_t passesBefore = g_context->passesDrawn();
  int64_t frames = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      drawFrame(chain, frame);
      g_context->flush();
    }
    g_context->functions().glFinish();
    frames += kFrames;
  }
  setFps(state, frames);
  // An average over all timed frames: 2,400 passes in 300 frames would give 8.
  state.counters["passes/frame"] = double(g_context->passesDrawn() - passesBefore) / double(frames);
  // The layer's own count of the last frame's passes.
  state.counters["fused/frame"] = double(g_context->passesInLastFrame().fused);
  state.counters["unfused/frame"] = double(g_context->passesInLastFrame().unfused);
}

void BM_KestrixUnfused(benchmark::State& state) { runChain(state, false); }
void BM_KestrixFused(benchmark::State& state) { runChain(state, true); }
// A 640x360 source (a camera) feeding the 1280x720 chain.
void BM_KestrixUnfusedCameraSource(benchmark::State& state) { runChain(state, false, KXSize{640, 360}); }
void BM_KestrixFusedCameraSource(benchmark::State& state) { runChain(state, true, KXSize{640, 360}); }

// Raw GL and the layer in alternating blocks of 10 frames (300 frames each), so both see the same
// machine load; counters: raw_fps, kestrix_fps and their ratio.
void runPaired(benchmark::State& state, bool fused) {
  RawChain raw(formatOf(state));
  Chain chain = makeChain(formatOf(state), fused);
  constexpr int kBlock = 10;
  double rawSeconds = 0, layerSeconds = 0;
  int64_t frames = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    for (int block = 0; block < kFrames / kBlock; ++block) {
      auto t0 = Clock::now();
      // Taken anew for each block, because the layer's frames in between change the GL state.
      raw.begin();
      for (int frame = 0; frame < kBlock; ++frame) raw.frame(frame);
      raw.gl.glFinish();
      // Has to come before the layer draws again, and before t1, so that its cost counts as raw
      // time.
      raw.end();
      auto t1 = Clock::now();
      for (int frame = 0; frame < kBlock; ++frame) {
        drawFrame(chain, frame);
        g_context->flush();
      }
      // No vertex buffer is set up here, so the program's vertex stage has to place the three
      // corners itself.
      g_context->functions().glFinish();
      auto t2 = Clock::now();
      rawSeconds += std::chrono::duration<double>(t1 - t0).count();
      layerSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    frames += kFrames;
  }
  // Divided by each side's own seconds; a rate counter would divide by the iteration's time, which
  // covers both sides.
  state.counters["raw_fps"] = double(frames) / rawSeconds;
  state.counters["kestrix_fps"] = double(frames) / layerSeconds;
  // Equals kestrix_fps / raw_fps: with 1 s for raw and 2 s for the layer it is 0.5, so values
  // below 1 mean the layer is slower.
  state.counters["ratio"] = rawSeconds / layerSeconds;
}

void BM_PairedUnfused(benchmark::State& state) { runPaired(state, false); }
void BM_PairedFused(benchmark::State& state) { runPaired(state, true); }

// The chain with every frame read back: the frame's pixels are taken a frame or two later.
void runChainWithReadback(benchmark::State& state, bool fused) {
  Chain chain = makeChain(formatOf(state), fused);
  // The callback reads bytes, so the last stage has to deliver RGBA8 even when the working format
  // is RGBA16F.
  chain.stages.back()->setOutputFormat(KXPixelFormat::RGBA8);
  KXPixelReader reader(g_context, 3);
  uint64_t checksum = 0;
  int64_t frames = 0, taken = 0;
  auto take = [&](const uint8_t* pixels, KXSize size, int stride) {
    // Touches the first and the last row, so the delivered memory is really read. The stride
    // counts bytes: at 5,120 per row the last of 720 rows starts at byte 3,681,280.
    checksum += pixels[0] + pixels[size_t(size.height - 1) * size_t(stride)];
    ++taken;
  };
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      drawFrame(chain, frame);
      std::shared_ptr<KXImage> image = chain.stages.back()->cachedOutput();
      while (reader.takeFinished(take)) {
      }
      // A refused image is not skipped: one more frame is taken with the flag set, then the same
      // image is offered again.
      if (!reader.enqueue(image)) {
        reader.takeFinished(take, true);
        reader.enqueue(image);
      }
      g_context->flush();
    }
    // Drains the reader inside the timed loop, so the cost of the last reads belongs to this
    // iteration and none carry over into the next.
    while (reader.takeFinished(take, true)) {
    }
    frames += kFrames;
  }
  benchmark::DoNotOptimize(checksum);
  setFps(state, frames);
  // Is 1 when every drawn frame came back; a lower value means that some were not delivered.
  state.counters["read/frame"] = double(taken) / double(frames);
}

// The chain alone and the chain with every frame read back, in alternating blocks of 10 frames;
// counters: chain_fps, readback_fps and readback_fps / chain_fps.
void runPairedReadback(benchmark::State& state, bool fused) {
  Chain chain = makeChain(formatOf(state), fused);
  // Set for both halves, so that they draw the same chain and differ only in the readback.
  chain.stages.back()->setOutputFormat(KXPixelFormat::RGBA8);
  KXPixelReader reader(g_context, 3);
  uint64_t checksum = 0;
  auto take = [&](const uint8_t* pixels, KXSize size, int stride) {
    checksum += pixels[0] + pixels[size_t(size.height - 1) * size_t(stride)];
  };
  constexpr int kBlock = 10;
  double aloneSeconds = 0, readbackSeconds = 0;
  int64_t frames = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    for (int block = 0; block < kFrames / kBlock; ++block) {
      auto t0 = Clock::now();
      for (int frame = 0; frame < kBlock; ++frame) {
        drawFrame(chain, frame);
        g_context->flush();
      }
      // Without this wait, GPU work of the plain half would be billed to the readback half.
      g_context->functions().glFinish();
      auto t1 = Clock::now();
      for (int frame = 0; frame < kBlock; ++frame) {
        drawFrame(chain, frame);
        std::shared_ptr<KXImage> image = chain.stages.back()->cachedOutput();
        while (reader.takeFinished(take)) {
        }
        if (!reader.enqueue(image)) {
          reader.takeFinished(take, true);
          reader.enqueue(image);
        }
        g_context->flush();
      }
      while (reader.takeFinished(take, true)) {
      }
      auto t2 = Clock::now();
      aloneSeconds += std::chrono::duration<double>(t1 - t0).count();
      readbackSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    frames += kFrames;
  }
  benchmark::DoNotOptimize(checksum);
  state.counters["chain_fps"] = double(frames) / aloneSeconds;
  state.counters["readback_fps"] = double(frames) / readbackSeconds;
  // Equals readback_fps / chain_fps: 1 s alone against 1.25 s with readback gives 0.8.
  state.counters["ratio"] = aloneSeconds / readbackSeconds;
}

void BM_PairedUnfusedReadback(benchmark::State& state) { runPairedReadback(state, false); }
void BM_PairedFusedReadback(benchmark::State& state) { runPairedReadback(state, true); }

void BM_KestrixUnfusedReadback(benchmark::State& state) { runChainWithReadback(state, false); }
void BM_KestrixFusedReadback(benchmark::State& state) { runChainWithReadback(state, true); }

}  // namespace

// One iteration already holds kFrames frames, so the library is kept from choosing a count of its
// own. Wall time is needed because waiting for the GPU uses little CPU time, which would inflate
// the rates.
#define VEXEL_CHAIN_BENCHMARK(fn) BENCHMARK(fn)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond)
VEXEL_CHAIN_BENCHMARK(BM_RawGL);
VEXEL_CHAIN_BENCHMARK(BM_KestrixUnfused);
VEXEL_CHAIN_BENCHMARK(BM_KestrixFused);
VEXEL_CHAIN_BENCHMARK(BM_KestrixUnfusedCameraSource);
VEXEL_CHAIN_BENCHMARK(BM_KestrixFusedCameraSource);
VEXEL_CHAIN_BENCHMARK(BM_PairedUnfused);
VEXEL_CHAIN_BENCHMARK(BM_PairedFused);
VEXEL_CHAIN_BENCHMARK(BM_KestrixUnfusedReadback);
VEXEL_CHAIN_BENCHMARK(BM_KestrixFusedReadback);
VEXEL_CHAIN_BENCHMARK(BM_PairedUnfusedReadback);
VEXEL_CHAIN_BENCHMARK(BM_PairedFusedReadback);

int main(int argc, char** argv) {
  // Must precede the application object, which picks its platform plugin when constructed; a value
  // set by the user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  g_context = KXContext::contextWithDimensions(KXSize{kWidth, kHeight});
  if (!g_context || !g_context->makeCurrentContext()) {
    fprintf(stderr, "no OpenGL 3.3 core context: run under xvfb-run with QT_QPA_PLATFORM=xcb\n");
    return 1;
  }
  makeSource();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // As a global it would otherwise be destroyed after main returns, when the application object is
  // already gone.
  g_context.reset();
  return 0;
}
