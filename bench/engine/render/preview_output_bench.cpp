// What the views add to a frame: the renderer's 1280x720 frame (a colour that changes every frame,
// so the sRGB pass runs each time) alone, then with the preview (a 640x360 window) connected, then
// with a 1920x1080 fullscreen output on top. Each iteration is one frame run on the render queue,
// destinations included, with the renderer's GPU work finished; the views present by swapping.
// 0_interleaved runs the three frame by frame in turn and reports medians and ratios as counters.
// Time: milliseconds per frame; counter allocs_per_frame: heap allocations per frame in the process. The three run forwards and then backwards in the same process, so each
// ratio is measured from both sides.
//
// Run under xvfb with QT_QPA_PLATFORM=xcb (make bench does).
#include <algorithm>
#include <atomic>
#include <vector>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>

#include <QApplication>
#include <QOpenGLFunctions_3_3_Core>

#include <benchmark/benchmark.h>

#include "bench/support/BenchRendererShutdown.h"
#include "engine/render/display/HZXFullscreenOutputView.h"
#include "engine/render/display/HZXMainPreviewView.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXContext.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class ChangingRack : public HZXRendererRack {
 public:
  void updateCore() override {}
  void updateForDraw(double) override {
    step = (step + 1) % 256;
    image = KXColor::colorWithRed(step / 255.0, 0.5, 1.0 - step / 255.0);
  }
  std::shared_ptr<KXDrawable> finalOutput() const override { return image; }
  void rendererDimensionsChanged(double, double) override {}
  int step = 0;
  std::shared_ptr<KXDrawable> image;
};

std::shared_ptr<QRVNDispatch> g_queue;
std::shared_ptr<HZXRenderer> g_renderer;
std::shared_ptr<HZXMainPreviewView> g_preview;
std::shared_ptr<HZXFullscreenOutputView> g_fullscreen;

void frame() {
  g_queue->dispatchSyncToQueue([] {
    g_renderer->runOneFrameAt(0.0, 1.0 / 60.0);
    g_renderer->kestrixContext()->functions().glFinish();
  });
}

void waitExposed(QWindow* window) {
  while (!window->isExposed()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void runFrames(benchmark::State& state) {
  for (int i = 0; i < 10; ++i) frame();  // warm: programs, pools, trees
  const long allocationsBefore = g_allocations.load();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  // Heap allocations per frame in the whole process (the frame loop's, the views' and Qt's).
  state.counters["allocs_per_frame"] = double(g_allocations.load() - allocationsBefore) / double(state.iterations());
}

void BM_Frame1280x720(benchmark::State& state) {
  g_renderer->disconnectAllDestinations();
  if (auto capture = g_renderer->singleFrameCaptureDestination()) g_renderer->connectDestination(capture);
  runFrames(state);
}

void BM_FrameWithPreview(benchmark::State& state) {
  g_renderer->disconnectAllDestinations();
  if (auto capture = g_renderer->singleFrameCaptureDestination()) g_renderer->connectDestination(capture);
  g_renderer->connectDestination(g_preview);
  runFrames(state);
}

void BM_FrameWithPreviewAndFullscreen1920x1080(benchmark::State& state) {
  g_renderer->connectDestination(g_preview);
  g_renderer->connectDestination(g_fullscreen);
  runFrames(state);
}

// Passes frames on to a view only while open, so one run can interleave frames with and without it.
class Gate : public HZXRendererDestination {
 public:
  explicit Gate(std::shared_ptr<HZXRendererDestination> view) : view_(std::move(view)) {}
  void update(const std::shared_ptr<KXImage>& synth, const std::shared_ptr<KXImage>& scaled) override {
    if (open.load()) view_->update(synth, scaled);
  }
  void rendererReshaped() override { view_->rendererReshaped(); }
  void connectRenderer(HZXRenderer* r) override { view_->connectRenderer(r); }
  void disconnectRenderer(HZXRenderer* r) override { view_->disconnectRenderer(r); }
  bool shouldConfirmQuit() override { return false; }
  std::atomic<bool> open{false};

 private:
  std::shared_ptr<HZXRendererDestination> view_;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Frames alone, with the preview and with the preview and the fullscreen output, interleaved frame
// by frame so that the load of a shared machine falls on all three alike. Counters: the medians in
// ms and the ratios both ways.
void BM_Interleaved(benchmark::State& state) {
  g_renderer->disconnectAllDestinations();
  if (auto capture = g_renderer->singleFrameCaptureDestination()) g_renderer->connectDestination(capture);
  auto preview = std::make_shared<Gate>(g_preview);
  auto fullscreen = std::make_shared<Gate>(g_fullscreen);
  g_renderer->connectDestination(preview);
  g_renderer->connectDestination(fullscreen);
  preview->open = fullscreen->open = true;
  for (int i = 0; i < 10; ++i) frame();
  std::vector<double> alone, withPreview, withBoth;
  auto timed = [](std::vector<double>& into) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    into.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  };
  for (auto _ : state) {
    for (int i = 0; i < 300; ++i) {
      preview->open = fullscreen->open = false;
      timed(alone);
      preview->open = true;
      timed(withPreview);
      fullscreen->open = true;
      timed(withBoth);
    }
  }
  const double a = median(alone), p = median(withPreview), f = median(withBoth);
  state.counters["frame_ms"] = a;
  state.counters["preview_ms"] = p;
  state.counters["preview_fullscreen_ms"] = f;
  state.counters["preview_over_frame"] = p / a;
  state.counters["frame_over_preview"] = a / p;
  state.counters["fullscreen_over_preview"] = f / p;
  state.counters["preview_over_fullscreen"] = p / f;
  state.counters["fullscreen_over_frame"] = f / a;
  g_renderer->disconnectAllDestinations();
}

}  // namespace

BENCHMARK(BM_Interleaved)->Name("0_interleaved_frame_preview_fullscreen")->Iterations(1)->Unit(benchmark::kMillisecond);

#define VEXEL_FRAME_BENCH(fn, name) \
  BENCHMARK(fn)->Name(name)->UseManualTime()->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)
VEXEL_FRAME_BENCH(BM_Frame1280x720, "1_frame_1280x720");
VEXEL_FRAME_BENCH(BM_FrameWithPreview, "2_frame_with_preview");
VEXEL_FRAME_BENCH(BM_FrameWithPreviewAndFullscreen1920x1080, "3_frame_with_preview_and_fullscreen_1920x1080");
VEXEL_FRAME_BENCH(BM_FrameWithPreview, "4_frame_with_preview_again");
VEXEL_FRAME_BENCH(BM_Frame1280x720, "5_frame_1280x720_again");

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  g_queue = QRVNDispatch::dispatchWithSerialQueue("Render");
  g_renderer = HZXRenderer::create(g_queue);
  if (!g_renderer->kestrixContext()) return 1;
  auto rack = std::make_shared<ChangingRack>();
  g_renderer->setRack(rack);
  g_renderer->setupKestrixWithRenderingDimensions(QSizeF(1280, 720));
  g_renderer->setOutputDims(QSizeF(1280, 720));

  g_preview = HZXOpenGLView::create<HZXMainPreviewView>();
  g_preview->resize(640, 360);
  g_preview->show();
  g_fullscreen = HZXOpenGLView::create<HZXFullscreenOutputView>();
  g_fullscreen->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  g_fullscreen->setGeometry(0, 0, 1920, 1080);
  g_fullscreen->setContentScaleMode(0);
  g_fullscreen->show();
  waitExposed(g_preview.get());
  waitExposed(g_fullscreen.get());

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench_support::shutDownRenderer(g_renderer);
  g_preview.reset();
  g_fullscreen.reset();
  return 0;
}
