// A camera that never starts: with no session manager nothing links PipeWire streams, and Qt
// Multimedia's attaching of such a camera blocks for good. The GUI thread must not block with it,
// the camera is reported as not starting, and releasing its manager must not hang.
#include "engine/render/video_in/HZXVideoInLog.h"
#include "engine/render/video_in/HZXVideoInputManagerWebcam.h"
#include "foundation/utils/QRVNDispatch.h"
#include "platform/pipewire/PWVideoSource.h"
#include "tests/platform/pipewire/PipeWireTestSession.h"
#include "tests/platform/pipewire/TestPattern.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <mutex>

namespace {

PipeWireTestSession* session = nullptr;

TEST(CameraWithoutSessionManager, aCameraThatNeverStartsIsReportedAndNothingWaitsForIt) {
  if (!session->isReady()) GTEST_SKIP() << "no PipeWire session: " << session->failure().toStdString();
  std::mutex mutex;
  std::vector<std::string> log;
  HZXVideoInLog::setSink([&](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(line);
  });
  auto saw = [&](const char* text) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& line : log)
      if (line.find(text) != std::string::npos) return true;
    return false;
  };
  HZXWebcamSession::setStartTimeoutMs(1500);

  PWVideoSource::Options options;
  options.description = "Unlinked Pattern";
  options.format = PWPixelFormat::BGRA;
  options.width = 64;
  options.height = 48;
  std::string error;
  auto source = PWVideoSource::create(options, test_pattern::writeFrame, &error);
  ASSERT_TRUE(source) << error;

  auto delegate = std::make_shared<HZXVideoInputManagerDelegate>();
  auto manager = HZXVideoInputManagerWebcam::create(delegate, QSizeF(64, 48));
  manager->populateInputsList();
  std::optional<HZXVideoIOReference> camera;
  ASSERT_TRUE(PipeWireTestSession::waitFor(
      [&] { return (camera = manager->findInputOrSimilar(HZXVideoIOReference({}, "Unlinked Pattern", 1))).has_value(); },
      30000));

  manager->setSelectedInput(camera);  // returns at once; the session thread does the attaching
  ASSERT_TRUE(PipeWireTestSession::waitFor([&] { return saw("did not start"); }, 60000))
      << "the camera was never reported as not starting";
  EXPECT_FALSE(manager->webcamSession().isRunning());
  int frames = 0;
  manager->performActionWithLatestFrame([&](const std::shared_ptr<KXDrawable>&) { ++frames; });
  EXPECT_EQ(frames, 0);
  manager->setSelectedInput(std::nullopt);  // the stuck session is replaced, not waited for
  EXPECT_TRUE(saw("a new session takes over"));
  manager.reset();  // must return even while the old session thread is stuck
  HZXVideoInLog::setSink({});
}

}  // namespace

int main(int argc, char** argv) {
  PipeWireTestSession pipewire(false);
  session = &pipewire;
  QGuiApplication app(argc, argv);
  QRVNDispatch::markMainQueue();
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // A session thread may still be stuck in the capture layer: leave without tearing it down.
  pipewire.stopAll();
  std::fflush(nullptr);
  std::_Exit(result);
}
