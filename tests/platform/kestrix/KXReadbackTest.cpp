// Frames back to the CPU through pixel buffers, the GPU timer, and handing the context to the
// render thread.
#include <thread>

#include "platform/kestrix/KXColor.h"
#include "platform/kestrix/KXFilterFader.h"
#include "platform/kestrix/KXPerformanceMonitor.h"
#include "platform/kestrix/KXPixelReader.h"
#include "tests/platform/kestrix/KXTestSupport.h"

// Each test puts a constant colour through a fader on the fixture's 8x4 context, so every expected
// byte is the colour times the control times 255. The first sends three frames through a two-frame
// reader and checks their order, the second waits for the monitor to deliver a GPU time, and the
// third moves the context to another thread and back.
TEST_F(KestrixTest, pixelReaderHandsOutFramesInOrderWithTheirPixels) {
  auto fader = KXFilter::filterWithContext<KXFilterFader>(context);
  fader->setInput(KXColor::colorWithRed(1.0, 0.5, 0.25));
  KXPixelReader reader(context, 2);
  const double levels[] = {1.0, 0.5, 0.2};
  size_t taken = 0;
  auto check = [&](const uint8_t* pixels, KXSize size, int stride) {
    ASSERT_EQ(size, (KXSize{8, 4}));
    ASSERT_EQ(stride, 32);
    // The expected level comes from how many frames were taken so far, so a frame handed out of
    // order fails on its pixel values.
    const double level = levels[taken++];
    EXPECT_NEAR(pixels[0], 255 * level, 1);
    EXPECT_NEAR(pixels[1], 127.5 * level, 1);
    // Byte 126 is the blue of the last pixel, which shows the whole picture arrived; at level 0.5
    // it is about 32.
    EXPECT_NEAR(pixels[(3 * 8 + 7) * 4 + 2], 63.75 * level, 1);
    EXPECT_EQ(pixels[3], 255);
  };
  for (double level : levels) {
    fader->setControl(level);
    if (!reader.enqueue(fader->drawWithContext(*context))) {
      ASSERT_TRUE(reader.takeFinished(check, true));  // ring full: the oldest must be done by now
      ASSERT_TRUE(reader.enqueue(fader->drawWithContext(*context)));
    }
    context->flush();
  }
  while (reader.takeFinished(check, true)) {
  }
  EXPECT_EQ(taken, 3u);
  EXPECT_EQ(reader.framesInFlight(), 0u);
}

TEST_F(KestrixTest, performanceMonitorReportsGpuFrameTimeWhenEnabled) {
  KXPerformanceMonitor monitor(context);
  int calls = 0;
  monitor.setAction([&](KXPerformanceMonitor&) { ++calls; });
  auto fader = KXFilter::filterWithContext<KXFilterFader>(context);
  fader->setInput(KXColor::whiteColor());
  // The fader never changes here, so a cached picture could leave later frames with no GPU work to
  // time.
  context->setCachingEnabled(false);
  for (int frame = 0; frame < 3; ++frame) {
    fader->drawWithContext(*context);
    context->flush();
  }
  EXPECT_EQ(calls, 0) << "a disabled monitor measures nothing";
  monitor.setEnabled(true);
  for (int frame = 0; frame < 20 && calls == 0; ++frame) {
    fader->drawWithContext(*context);
    context->functions().glFinish();
    context->flush();
  }
  EXPECT_GT(calls, 0);
  EXPECT_GT(monitor.latestRestults(), 0u);
}

TEST_F(KestrixTest, contextMadeOnTheGuiThreadDrawsOnAnotherThread) {
  context->releaseThread();
  bool drew = false;
  std::thread render([&] {
    // A failed assertion leaves only this lambda; `drew` then stays false and fails the test after
    // the join.
    ASSERT_TRUE(context->makeCurrentContext());
    auto fader = KXFilter::filterWithContext<KXFilterFader>(context);
    fader->setInput(KXColor::whiteColor());
    fader->setControl(0.5);
    QImage out = imageWithKXImage(*context, fader->drawWithContext(*context));
    drew = !out.isNull() && std::abs(qRed(out.pixel(0, 0)) - 128) <= 1;
    // A GL context is current on one thread at a time, so it must be let go here before the first
    // thread can take it back.
    context->releaseThread();
  });
  render.join();
  EXPECT_TRUE(drew);
  EXPECT_TRUE(context->makeCurrentContext()) << "the GUI thread takes it back";
}
