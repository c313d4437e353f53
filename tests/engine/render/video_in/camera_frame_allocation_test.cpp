// The camera's part of a frame allocates nothing once it runs: taking the newest frame from the
// locked buffer, uploading it and handing the image on, over 100 frames of an unchanged size and
// format, counted by the global operator new. Frames are put in as the capture thread does.
#include "engine/render/video_in/HZXVideoInputManagerWebcam.h"
#include "foundation/utils/QRVNDispatch.h"
#include "tests/engine/render/video_in/CameraTestSupport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Only the render thread's allocations count (the session thread starts up meanwhile).
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class NoCameras : public HZXCameraDeviceList {
 public:
  std::vector<HZXCameraDeviceInfo> devices() const override { return {}; }
  void setChangeHandler(std::function<void()>) override {}
};

class ContextOwner : public HZXVideoInputManagerDelegate {
 public:
  std::shared_ptr<KXContext> kestrixContext() override { return context; }
  std::shared_ptr<KXContext> context;
};

TEST(CameraFrameAllocations, takingUploadingAndHandingOnAFrameAllocatesNothing) {
  auto owner = std::make_shared<ContextOwner>();
  owner->context = KXContext::contextWithDimensions({64, 48});
  ASSERT_TRUE(owner->context);
  auto manager = HZXVideoInputManagerWebcam::create(owner, QSizeF(64, 48), std::make_shared<NoCameras>());
  for (PWPixelFormat format : {PWPixelFormat::BGRA, PWPixelFormat::NV12}) {
    const std::shared_ptr<const HZXCameraFrame> frames[2] = {patternFrame(format, 64, 48, 0, 0),
                                                             patternFrame(format, 64, 48, 0, 1)};
    int handedOn = 0;
    auto module = [&](const std::shared_ptr<KXDrawable>& image) { handedOn += image ? 1 : 0; };
    for (int i = 0; i < 3; ++i) {  // the first frames make the textures and filters
      manager->sessionCapturedFrame(frames[i % 2]);
      manager->performActionWithLatestFrame(module);
    }
    long during = 0;
    for (int i = 0; i < 100; ++i) {
      manager->sessionCapturedFrame(frames[i % 2]);  // the capture thread's part
      allocations = 0;
      counting = true;
      manager->performActionWithLatestFrame(module);
      counting = false;
      during += allocations;
    }
    EXPECT_EQ(handedOn, 103) << pwPixelFormatName(format);
    EXPECT_EQ(during, 0) << pwPixelFormatName(format) << ": allocations in 100 camera frames";
  }
  manager.reset();
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QRVNDispatch::markMainQueue();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
