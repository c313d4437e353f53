// Camera frames onto the GPU: every pixel format we read arrives upright with the pattern's
// colours, padded rows included; the upload image is reused while the size stays and made again
// when it changes; a frame that does not hold what it states changes nothing; a captured frame
// uploads what it held after the capture layer has taken its memory back.
#include "engine/render/video_in/HZXImageBufferToKXImageAdapter.h"
#include "engine/render/video_in/HZXVideoInLog.h"
#include "engine/render/video_in/HZXWebcamSession.h"
#include "tests/engine/render/video_in/CameraTestSupport.h"

#include <QDir>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Each test pushes synthetic frames from patternFrame through an HZXImageBufferToKXImageAdapter,
// reads the resulting image back from the GPU and measures how far it strays from the pattern of
// the same frame index. That index ties input to expectation, so a picture left over from another
// frame shows up as a difference. The fixture gives every test its own context and gathers the
// video-in log lines, which tell a silent success from a reported fault. Tests set the context's
// dimensions to the frame's size before they read back.
class CameraUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    context = KXContext::contextWithDimensions({64, 48});
    ASSERT_TRUE(context) << "no OpenGL 3.3 core context";
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests use the
    // context without checking it again.
    HZXVideoInLog::setSink([this](const std::string& line) { log.push_back(line); });
  }
  // The sink captures this fixture, so it is taken out here, before log is destroyed; a line
  // logged later would write into a dead vector.
  void TearDown() override { HZXVideoInLog::setSink({}); }

  std::shared_ptr<KXContext> context;
  std::vector<std::string> log;
};

struct FormatCase {
  PWPixelFormat format;
  int width, height;
  // Bytes added to every row beyond its pixels: 61 BGRA pixels take 244 bytes, and 44 more make a
  // stride of 288. An upload that took the stride for width times four would shear the picture.
  size_t extraRowBytes;
  int tolerance;  // sRGB steps; YUV carries rounding and averaged chroma
};

TEST_F(CameraUpload, everyPixelFormatArrivesUprightWithThePatternsColours) {
  // The unpadded sizes cover the plain path; the others break simple assumptions about rows. A
  // width of 102, for instance, halves to chroma rows of 51 samples, an odd count.
  const FormatCase cases[] = {
      {PWPixelFormat::RGBA, 64, 48, 0, 1},   {PWPixelFormat::BGRA, 64, 48, 0, 1},
      {PWPixelFormat::RGBx, 64, 48, 0, 1},   {PWPixelFormat::BGRx, 64, 48, 0, 1},
      {PWPixelFormat::BGRA, 61, 37, 44, 1},  // rows padded by 44 bytes
      {PWPixelFormat::RGBx, 50, 20, 128, 1},
      {PWPixelFormat::NV12, 64, 48, 0, 12},  {PWPixelFormat::I420, 64, 48, 0, 12},
      {PWPixelFormat::YUY2, 64, 48, 0, 12},  {PWPixelFormat::I420, 102, 30, 0, 12},  // padded planes
      {PWPixelFormat::NV12, 102, 30, 0, 12}, {PWPixelFormat::YUY2, 50, 20, 16, 12},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(pwPixelFormatName(c.format)) + " " + std::to_string(c.width) + "x" +
                             std::to_string(c.height) + " +" + std::to_string(c.extraRowBytes);
    // A new adapter for each case starts the texture count at zero, so the check after the two
    // frames can expect exactly one.
    HZXImageBufferToKXImageAdapter adapter(context);
    context->setDimensions({c.width, c.height});
    // The second frame goes into the upload image that the first one made, so pixels left from
    // frame 0 would fail the comparison with frame 5.
    for (uint64_t frame : {uint64_t(0), uint64_t(5)}) {
      auto image = adapter.convert(*patternFrame(c.format, c.width, c.height, c.extraRowBytes, frame));
      ASSERT_TRUE(image) << what;
      const QImage picture = readBack(*context, image);
      ASSERT_EQ(picture.size(), QSize(c.width, c.height)) << what;
      EXPECT_LE(worstDifference(picture, frame), c.tolerance) << what << ", frame " << frame;
      context->flush();
    }
    EXPECT_EQ(adapter.texturesMade(), 1u) << what << ": one upload image while the size stays";
  }
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty log.
  EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(CameraUpload, theUploadImageIsReusedWhileTheSizeStaysAndMadeAgainWhenItChanges) {
  HZXImageBufferToKXImageAdapter adapter(context);
  ASSERT_TRUE(adapter.convert(*patternFrame(PWPixelFormat::BGRA, 64, 48, 0, 0)));
  // Only the address is kept, which adds no reference to the image. An equal address alone could
  // be a new image in a freed place; the count staying at 1 rules that out.
  const KXImage* first = adapter.uploadImage().get();
  ASSERT_TRUE(adapter.convert(*patternFrame(PWPixelFormat::BGRA, 64, 48, 0, 1)));
  EXPECT_EQ(adapter.uploadImage().get(), first);
  EXPECT_EQ(adapter.texturesMade(), 1u);
  ASSERT_TRUE(adapter.convert(*patternFrame(PWPixelFormat::BGRA, 32, 24, 0, 2)));
  EXPECT_EQ(adapter.texturesMade(), 2u) << "a size change makes the texture again";
  EXPECT_EQ(adapter.textureSize(), (KXSize{32, 24}));
  context->setDimensions({32, 24});
  EXPECT_LE(worstDifference(readBack(*context, adapter.convert(*patternFrame(PWPixelFormat::BGRA, 32, 24, 0, 3))), 3), 1);
  // The size stays at 32x24, so only the format can cause this remake. The count goes up once per
  // set of textures, from 2 to 3, although NV12 has two planes.
  ASSERT_TRUE(adapter.convert(*patternFrame(PWPixelFormat::NV12, 32, 24, 0, 4)));
  EXPECT_EQ(adapter.texturesMade(), 3u) << "a format change makes the textures again";
}

TEST_F(CameraUpload, aFrameThatDoesNotHoldWhatItStatesIsLeftOutAndLogged) {
  HZXImageBufferToKXImageAdapter adapter(context);
  context->setDimensions({64, 48});
  auto good = adapter.convert(*patternFrame(PWPixelFormat::BGRA, 64, 48, 0, 7));
  ASSERT_TRUE(good);
  auto shortFrame = patternFrame(PWPixelFormat::BGRA, 64, 48, 0, 9);
  // The picture needs 64 x 48 x 4 = 12288 bytes. Halving the mapped count leaves the frame short
  // while its stated size stays the same.
  shortFrame->planes[0].mappedBytes /= 2;
  auto unknown = patternFrame(PWPixelFormat::BGRA, 64, 48, 0, 9);
  unknown->format = HZXCameraPixelFormat::Unknown;
  auto empty = patternFrame(PWPixelFormat::BGRA, 64, 48, 0, 9);
  empty->height = 0;
  // Five refusals come from three runs of the same fault: short twice, unknown once, empty twice.
  // Repeating a frame next to itself is what shows that a lasting fault logs one line.
  for (const auto& bad : {shortFrame, shortFrame, unknown, empty, empty}) EXPECT_FALSE(adapter.convert(*bad));
  EXPECT_EQ(log.size(), 3u) << "one line per kind of fault in a row, not one per frame";
  EXPECT_NE(log[0].find("fewer than its stated size"), std::string::npos) << log[0];
  EXPECT_EQ(adapter.texturesMade(), 1u);
  // The refused frames carry pattern 9 and the good one pattern 7, so even a partial upload of a
  // bad frame into the shared image would show here.
  EXPECT_LE(worstDifference(readBack(*context, good), 7), 1) << "the last good frame stays whole on the GPU";
}

TEST_F(CameraUpload, aNewFrameCostsOneConversionPassAndAnOldOneNothing) {
  // Read through a pointwise filter, as a module's filters read the camera: the sRGB step folds
  // into it, leaving the upload's one pass (turning the rows upright, or converting YUV).
  for (PWPixelFormat format : {PWPixelFormat::BGRA, PWPixelFormat::NV12}) {
    HZXImageBufferToKXImageAdapter adapter(context);
    context->setDimensions({64, 48});
    auto reader = KXFilter::filterWithContext<KXFilterConvertToSRGB>(context);
    // Three frames go through first, so work done only at the start, such as making textures, is
    // over before passes are counted.
    for (uint64_t frame = 0; frame < 3; ++frame) {
      reader->setInput(adapter.convert(*patternFrame(format, 64, 48, 0, frame)));
      reader->drawWithContext(*context);
      context->flush();
    }
    const uint64_t before = context->passesDrawn();
    reader->setInput(adapter.convert(*patternFrame(format, 64, 48, 0, 4)));
    reader->drawWithContext(*context);
    context->flush();
    EXPECT_EQ(context->passesDrawn() - before, 2u) << pwPixelFormatName(format)
                                                   << ": the conversion pass and the reader's own (with sRGB folded in)";
    // The reader draws again with the input it already has. The counter must not move, which shows
    // that both the conversion and the filter's result are kept.
    const uint64_t again = context->passesDrawn();
    reader->drawWithContext(*context);
    context->flush();
    EXPECT_EQ(context->passesDrawn(), again) << pwPixelFormatName(format) << ": no new frame, no pass";
  }
}

// Writes the pattern's frame `frameIndex` into the planes of a mapped video frame, row by row.
void writePattern(QVideoFrame& videoFrame, PWPixelFormat format, uint64_t frameIndex) {
  const auto pattern = patternFrame(format, videoFrame.width(), videoFrame.height(), 0, frameIndex);
  for (int i = 0; i < pattern->planeCount; ++i) {
    // Source and destination rows may have different strides, so each row is placed by its own
    // side's stride and only the bytes that hold pixels are copied: 256 for 64 BGRA pixels.
    const HZXCameraFrame::PlaneShape shape = pattern->planeShape(i);
    const size_t rowBytes = size_t(shape.width) * size_t(shape.bytesPerSample);
    for (int y = 0; y < shape.height; ++y) {
      std::memcpy(videoFrame.bits(i) + size_t(y) * size_t(videoFrame.bytesPerLine(i)),
                  pattern->planes[size_t(i)].data + size_t(y) * pattern->planes[size_t(i)].bytesPerRow, rowBytes);
    }
  }
}

TEST_F(CameraUpload, aCapturedFrameUploadsWhatItHeldAfterTheCaptureLayerTookItsMemoryBack) {
  // A camera unplugged while its frame waits for the upload: PipeWire unmaps the stream's buffers
  // whatever references to them remain. Here the capture layer's memory is overwritten with another
  // picture and let go after the frame was made; the upload must still show the frame's own.
  const std::pair<PWPixelFormat, QVideoFrameFormat::PixelFormat> formats[] = {
      {PWPixelFormat::BGRA, QVideoFrameFormat::Format_BGRA8888},
      {PWPixelFormat::NV12, QVideoFrameFormat::Format_NV12},
  };
  // Both formats draw on one pool, so the NV12 frame is made from a pool that has already served a
  // BGRA one. The pool is declared outside the loop and outlives the frames made from it.
  HZXCameraFramePool pool;
  for (const auto& [format, qtFormat] : formats) {
    const char* what = pwPixelFormatName(format);
    QVideoFrame captured(QVideoFrameFormat(QSize(64, 48), qtFormat));
    ASSERT_TRUE(captured.map(QVideoFrame::WriteOnly)) << what;
    writePattern(captured, format, 3);
    captured.unmap();

    // This is the last point at which the frame may read the captured memory; whatever the upload
    // needs later has to be in the frame by now.
    const std::shared_ptr<const HZXCameraFrame> frame = HZXWebcamSession::cameraFrameOf(captured, pool);
    ASSERT_FALSE(frame->problem()) << what << ": " << *frame->problem();

    ASSERT_TRUE(captured.map(QVideoFrame::ReadOnly)) << what;  // the capture layer's own way in
    // Pattern 11 replaces pattern 3 in the captured memory. A frame that still pointed there would
    // upload 11 and fail the comparison with 3 below.
    writePattern(captured, format, 11);
    captured.unmap();
    captured = QVideoFrame();

    HZXImageBufferToKXImageAdapter adapter(context);
    context->setDimensions({64, 48});
    auto image = adapter.convert(*frame);
    ASSERT_TRUE(image) << what;
    EXPECT_LE(worstDifference(readBack(*context, image), 3), format == PWPixelFormat::BGRA ? 1 : 12)
        << what << ": the upload read the capture layer's memory after it was taken back";
  }
}

TEST_F(CameraUpload, aCameraFrameIsWrittenToTheScreenshotsFolder) {
  HZXImageBufferToKXImageAdapter adapter(context);
  context->setDimensions({160, 90});
  const QImage picture = readBack(*context, adapter.convert(*patternFrame(PWPixelFormat::NV12, 160, 90, 0, 12)));
  const QString outDir = QStringLiteral(VEXEL_SCREENSHOT_DIR);
  QDir().mkpath(outDir);
  ASSERT_TRUE(picture.save(outDir + "/camera_frame_nv12.png"));
  // The reference folder comes from the environment at run time, while the output folder is a
  // macro fixed at build time. Without the variable the path would begin at /tests.
  const QString reference = qEnvironmentVariable("VEXEL_SOURCE_DIR") + "/tests/engine/render/video_in/reference/camera_frame_nv12.png";
  // In update mode the picture becomes the new reference and the test ends without comparing
  // anything.
  if (qEnvironmentVariableIntValue("VEXEL_UPDATE_SCREENSHOTS") == 1) {
    QDir().mkpath(QFileInfo(reference).path());
    ASSERT_TRUE(picture.save(reference));
    return;
  }
  const QImage expected(reference);
  ASSERT_FALSE(expected.isNull()) << "no reference " << reference.toStdString()
                                  << " (run with VEXEL_UPDATE_SCREENSHOTS=1 to make it, then look at it)";
  // Equal sizes are required before the loop, because it reads both pictures at the same
  // coordinates.
  ASSERT_EQ(expected.size(), picture.size());
  int different = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb a = picture.pixel(x, y), b = expected.pixel(x, y);
      // A pixel counts as different when its worst colour channel is off by more than 40; alpha is
      // not looked at. At 160x90 the one percent limit allows 144 such pixels out of 14400.
      if (std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 40)
        ++different;
    }
  EXPECT_LE(double(different) / (picture.width() * picture.height()), 0.01);
}

}  // namespace
