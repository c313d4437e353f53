// "Main Output" for real: a private PipeWire session with WirePlumber, the renderer drawing a
// picture that is red above and blue below, and GStreamer's pipewiresrc in a process of its own as
// the outside consumer. The output is announced while connected, sends frames of the output size
// with the pixels we rendered only while a consumer is linked, asks to confirm quitting only then,
// and is withdrawn and announced anew on reconnect.
#include "engine/model/HZXGlobalSettings.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "engine/render/renderer/HZXRendererRack.h"
#include "engine/render/video_in/HZXPipeWireOutput.h"
#include "foundation/utils/QRVNDispatch.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"
#include "tests/platform/pipewire/PipeWireTestSession.h"
#include "tests/support/VexelScreenshots.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLFunctions_3_3_Core>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <vector>

namespace {

// These tests draw a constant two-colour picture through a real renderer, publish it over PipeWire
// and compare what a separate gst-launch process wrote to a raw file with the renderer's own
// capture. The test thread drives everything: each frame() runs one frame on the render queue and
// waits for it, so a consumer gets pictures only while a test keeps drawing. Announcing, linking
// and withdrawing happen asynchronously, which is why the tests poll for them with a timeout. The
// session pointer is set in main before any test runs.
PipeWireTestSession* session = nullptr;
// The render and output sizes differ in shape as well as scale, so a frame sent at the wrong size
// is noticed. Twenty frames of 64x48 are 245760 bytes, which is no whole number of 96x54 frames at
// 20736 bytes each.
constexpr int kRenderWidth = 64, kRenderHeight = 48;
constexpr int kOutputWidth = 96, kOutputHeight = 54;

// Red in the upper half, blue in the lower half (values 0 and 255 pass the sRGB pass unchanged).
class PictureRack : public HZXRendererRack {
 public:
  void updateCore() override {}
  void updateForDraw(double) override {
    // The picture is made on the first draw that finds a context and then kept. Every frame
    // therefore has the same pixels, which lets a test compare all received frames with a single
    // capture.
    if (picture) return;
    auto context = contextSource.lock();
    if (!context) return;
    picture = context->acquireImage({kRenderWidth, kRenderHeight}, KXPixelFormat::RGBA8);
    std::vector<uint8_t> pixels(size_t(kRenderWidth) * kRenderHeight * 4);
    for (int y = 0; y < kRenderHeight; ++y) {  // GL's row 0 is the bottom row
      // Rows 24 to 47 are the upper half here because GL counts from the bottom. Filling them the
      // other way round would make an upside-down output look right.
      const bool upper = y >= kRenderHeight / 2;
      for (int x = 0; x < kRenderWidth; ++x) {
        uint8_t* p = &pixels[(size_t(y) * kRenderWidth + x) * 4];
        p[0] = upper ? 255 : 0;
        p[1] = 0;
        p[2] = upper ? 0 : 255;
        p[3] = 255;
      }
    }
    auto& gl = context->functions();
    gl.glBindTexture(GL_TEXTURE_RECTANGLE, picture->texture());
    gl.glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, kRenderWidth, kRenderHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                       pixels.data());
    gl.glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    // The upload above bound the texture with direct GL calls, so what context->gl() remembers of
    // the state can no longer be relied on.
    context->gl().invalidate();
  }
  std::shared_ptr<KXDrawable> finalOutput() const override { return picture; }
  void rendererDimensionsChanged(double, double) override {}

  // Held weakly because the fixture keeps the rack until after the renderer is gone; a strong
  // reference would keep the context alive past it.
  std::weak_ptr<KXContext> contextSource;
  std::shared_ptr<KXImage> picture;
};

// gst-launch reading `frames` frames of the node into a raw file.
class OutsideConsumer {
 public:
  // `verbose`: gst-launch prints the caps it negotiated (read them with output()).
  OutsideConsumer(uint32_t nodeId, int frames, const QString& file, bool verbose = false) {
    // num-buffers makes gst-launch exit by itself after that many frames, and the tests take this
    // exit as the sign of completion. The caps fix only the format, RGBA at four bytes a pixel;
    // the size is left to the source, so a wrong one is not hidden by the consumer.
    QStringList args = {verbose ? "-v" : "-q",
                        "pipewiresrc",
                        "path=" + QString::number(nodeId),
                        "always-copy=true",
                        "num-buffers=" + QString::number(frames),
                        "!",
                        "video/x-raw,format=RGBA",
                        "!",
                        "filesink",
                        "location=" + file};
    // Only a verbose consumer has its output captured. Otherwise it is forwarded to the test's own
    // streams and output() stays empty.
    process.setProcessChannelMode(verbose ? QProcess::MergedChannels : QProcess::ForwardedChannels);
    process.start(QStandardPaths::findExecutable("gst-launch-1.0"), args);
  }
  // Reading drains the buffer, so each call returns only what came since the last one and callers
  // have to append the pieces.
  QString output() { return QString::fromUtf8(process.readAll()); }
  ~OutsideConsumer() {
    // A consumer still running after a failed assertion is asked to end, then killed after ten
    // seconds. The last wait collects the process, so that the QProcess is not destroyed while its
    // child runs.
    if (process.state() != QProcess::NotRunning) {
      process.terminate();
      if (!process.waitForFinished(10000)) process.kill();
      process.waitForFinished(10000);
    }
  }
  QProcess process;
};

class MainOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing PipeWire session skips the test, whereas a missing gst-launch fails it.
    if (!session->isReady()) GTEST_SKIP() << "no PipeWire session: " << session->failure().toStdString();
    if (QStandardPaths::findExecutable("gst-launch-1.0").isEmpty()) {
      GTEST_FAIL() << "gst-launch-1.0 is missing (package gstreamer1.0-tools)";
    }
    queue = QRVNDispatch::dispatchWithSerialQueue("Render");
    renderer = HZXRenderer::create(queue);
    ASSERT_TRUE(renderer->kestrixContext()) << "no OpenGL 3.3 core context (run under xvfb with xcb)";
    renderer->setupKestrixWithRenderingDimensions(QSizeF(kRenderWidth, kRenderHeight));
    renderer->setOutputDims(QSizeF(kOutputWidth, kOutputHeight));
    // The rack learns its context before the renderer gets the rack, so a draw that follows can
    // make the picture.
    rack->contextSource = renderer->kestrixContext();
    renderer->setRack(rack);
    output = HZXPipeWireOutput::create("Main Output");
  }
  void TearDown() override {
    // gtest calls TearDown even when SetUp skipped or failed, and then there may be no renderer.
    if (renderer) {
      renderer->disconnectAllDestinations();
      // The picture is a GL image made on the render queue, so it is released there too, while the
      // renderer has not yet been stopped.
      queue->dispatchSyncToQueue([&] { rack->picture.reset(); });
      renderer->stop();
    }
    output.reset();
    renderer.reset();
  }
  void frame() {
    // The call blocks until the frame has been run, so the counters and states checked afterwards
    // include it. Time stays at 0.0 because the picture does not depend on it.
    queue->dispatchSyncToQueue([&] { renderer->runOneFrameAt(0.0, 1.0 / 60.0); });
  }
  // Draws frames until `condition` holds.
  template <class Condition>
  bool renderUntil(Condition condition, int timeoutMs = 60000) {
    // At least one frame is drawn before the condition is first tested, and the condition itself
    // runs on the test thread, outside the render queue.
    return PipeWireTestSession::waitFor(
        [&] {
          frame();
          return condition();
        },
        timeoutMs);
  }

  std::shared_ptr<QRVNDispatch> queue;
  std::shared_ptr<HZXRenderer> renderer;
  std::shared_ptr<PictureRack> rack = std::make_shared<PictureRack>();
  std::shared_ptr<HZXPipeWireOutput> output;
};

// Every frame the consumer wrote, in order.
std::vector<QImage> framesOf(const QString& file, int width, int height) {
  QFile raw(file);
  if (!raw.open(QIODevice::ReadOnly)) return {};
  const qint64 frameBytes = qint64(width) * height * 4;
  const QByteArray all = raw.readAll();
  // A file shorter than one frame, or one that ends within a frame, gives an empty list. Callers
  // thus see a wrong frame size or a torn write as no frames at all.
  if (all.size() < frameBytes || all.size() % frameBytes != 0) return {};
  std::vector<QImage> frames;
  for (qint64 at = 0; at < all.size(); at += frameBytes) {
    // This QImage only borrows the bytes of the local array, so copy() gives each frame memory of
    // its own before the array goes away.
    frames.push_back(QImage(reinterpret_cast<const uchar*>(all.constData() + at), width, height,
                            QImage::Format_RGBA8888)
                         .copy());
  }
  return frames;
}

}  // namespace

TEST_F(MainOutputTest, withoutAConsumerNothingIsReadBackAndQuittingNeedsNoConfirmation) {
  renderer->connectDestination(output);
  ASSERT_TRUE(output->hasServer());
  // No frame has been drawn yet: connecting alone is enough for the source to be announced.
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return output->nodeId() != 0; }, 30000));
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(output->readbacksStarted(), 0u);
  EXPECT_EQ(output->framesSent(), 0u);
  EXPECT_FALSE(renderer->shouldConfirmQuit());
}

TEST_F(MainOutputTest, aConsumerReceivesOutputSizeFramesWithTheRenderedPixelsAndQuittingAsksMeanwhile) {
  renderer->connectDestination(output);
  renderer->connectDestination(output);  // a second connect keeps the first source
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return output->nodeId() != 0; }, 30000));
  // The id is remembered to check later that the source outlives its consumer instead of being
  // announced again.
  const uint32_t node = output->nodeId();
  const QString file = QDir(session->runtimeDir()).filePath("consumer.rgba");
  bool askedWhileLinked = false;
  {
    OutsideConsumer consumer(node, 20, file);
    ASSERT_TRUE(consumer.process.waitForStarted(20000));
    ASSERT_TRUE(renderUntil([&] {
      // The link exists only during part of the consumer's run, so the question is put after every
      // frame and one yes is remembered. Asking once after the exit could come too late.
      askedWhileLinked = askedWhileLinked || renderer->shouldConfirmQuit();
      return consumer.process.state() == QProcess::NotRunning;
    })) << "the consumer never got its frames";
    EXPECT_EQ(consumer.process.exitCode(), 0);
  }
  EXPECT_EQ(output->nodeId(), node);
  EXPECT_TRUE(askedWhileLinked);
  EXPECT_GT(output->readbacksStarted(), 0u);
  // The consumer's process has ended, but news of the broken link may arrive later, so this is
  // polled.
  EXPECT_TRUE(renderUntil([&] { return !renderer->shouldConfirmQuit(); })) << "still asks after the consumer left";

  const std::vector<QImage> frames = framesOf(file, kOutputWidth, kOutputHeight);
  ASSERT_FALSE(frames.empty()) << "the consumer's file holds no whole " << kOutputWidth << "x" << kOutputHeight
                               << " frames";
  const QImage got = frames.back();
  VexelScreenshots::checkSheet(
      "main_output_consumer_frame",
      VexelScreenshots::renderSheet(std::vector<VexelScreenshots::ImageRow>{
          {"consumer's frame", got.scaled(got.size() * 3)}}),
      "tests/engine/render/video_in/reference");
  // The expectation comes from the renderer's own capture, so scaling to the output size affects
  // both sides alike. The fixed colours below guard against both being wrong in the same way.
  const QImage expected = renderer->singleFrameCaptureDestination()->captureFrameOutput();
  ASSERT_EQ(expected.size(), got.size());
  EXPECT_EQ(got.pixel(kOutputWidth / 2, 2), qRgb(255, 0, 0)) << "upper half, upright";
  // Rows 2 and 51 of 54 lie far from the seam at row 27, where scaling may blend red and blue.
  EXPECT_EQ(got.pixel(kOutputWidth / 2, kOutputHeight - 3), qRgb(0, 0, 255)) << "lower half";
  for (size_t i = 0; i < frames.size(); ++i) {
    // QImage's comparison also looks at the pixel format, so the capture is converted to the
    // consumer's format first.
    EXPECT_EQ(frames[i], expected.convertToFormat(QImage::Format_RGBA8888))
        << "frame " << i << " the consumer got differs from ours (a repeated, empty or half frame)";
  }
}

// The user changes the output size while a consumer watches: the consumer after the change gets
// whole frames of the new size with our pixels, and every consumer is told the renderer's rate.
TEST_F(MainOutputTest, afterAnOutputSizeChangeConsumersGetFramesOfTheNewSizeAtTheRenderersRate) {
  renderer->connectDestination(output);
  // The list ends with the size it began with, so returning to an earlier size is tested as well
  // as moving to a new one.
  const struct {
    int width, height;
  } sizes[] = {{kOutputWidth, kOutputHeight}, {128, 72}, {kOutputWidth, kOutputHeight}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    renderer->setOutputDims(QSizeF(size.width, size.height));
    ASSERT_TRUE(renderUntil([&] {
      // The offered size is awaited along with the node, since a node still offering the old size
      // would satisfy the first half alone. The id is then read anew in each round.
      return output->nodeId() != 0 && output->offeredSize() == std::make_pair(size.width, size.height);
    })) << "the source was not offered at the new size";
    // The first and third rounds use the same name, consumer-96.rgba. filesink starts its file
    // afresh by default, so old frames do not mix with new ones.
    const QString file = QDir(session->runtimeDir()).filePath(QString("consumer-%1.rgba").arg(size.width));
    QString caps;
    {
      OutsideConsumer consumer(output->nodeId(), 10, file, true);
      ASSERT_TRUE(consumer.process.waitForStarted(20000));
      ASSERT_TRUE(renderUntil([&] {
        caps += consumer.output();
        return consumer.process.state() == QProcess::NotRunning;
      })) << "the consumer never got its frames";
      // Text may arrive between the last read in the loop and the exit, so the rest is collected
      // here before the caps are searched.
      caps += consumer.output();
      EXPECT_EQ(consumer.process.exitCode(), 0) << caps.toStdString();
    }
    EXPECT_TRUE(caps.contains(QString("width=(int)%1, height=(int)%2").arg(size.width).arg(size.height)))
        << caps.toStdString();
    EXPECT_TRUE(caps.contains("framerate=(fraction)60/1")) << "the renderer's rate: " << caps.toStdString();
    const std::vector<QImage> frames = framesOf(file, size.width, size.height);
    ASSERT_FALSE(frames.empty()) << "no whole frames of the new size";
    const QImage got = frames.back();
    EXPECT_EQ(got.pixel(size.width / 2, 2), qRgb(255, 0, 0)) << "upper half, upright";
    EXPECT_EQ(got.pixel(size.width / 2, size.height - 3), qRgb(0, 0, 255)) << "lower half";
    EXPECT_TRUE(renderUntil([&] { return !renderer->shouldConfirmQuit(); })) << "still asks after the consumer left";
  }
}

TEST_F(MainOutputTest, disconnectWithdrawsTheSourceAndReconnectAnnouncesItAnewUnderTheSameName) {
  renderer->connectDestination(output);
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return output->nodeId() != 0; }, 30000));
  renderer->disconnectDestination(output);  // through the render queue, after the frame in flight
  // The withdrawal is queued, so frames keep being drawn until it has taken effect.
  ASSERT_TRUE(renderUntil([&] { return !output->hasServer(); })) << "the source was never withdrawn";
  EXPECT_EQ(output->nodeId(), 0u);
  EXPECT_FALSE(renderer->shouldConfirmQuit());
  renderer->connectDestination(output);
  ASSERT_TRUE(output->hasServer());
  // The server is there as soon as connecting returns, but the node id arrives later. The new id
  // is not compared with the old one, only awaited.
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return output->nodeId() != 0; }, 30000));
  EXPECT_EQ(output->name(), "Main Output");
}

int main(int argc, char** argv) {
  // Locals are destroyed in reverse order, so the session outlasts the application and stays valid
  // for the global pointer throughout the tests.
  PipeWireTestSession pipewire;
  session = &pipewire;
  QGuiApplication app(argc, argv);
  QRVNDispatch::markMainQueue();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
