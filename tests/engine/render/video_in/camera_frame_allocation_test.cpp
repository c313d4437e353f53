// The camera's part of a frame allocates nothing once it runs: taking the newest frame from the
// locked buffer, uploading it and handing the image on, over 100 frames of an unchanged size and
// format, counted by the global operator new. Frames are put in as the capture thread does. The
// capture thread's copy of each arriving frame into our own memory allocates nothing either.
#include "engine/render/video_in/HZXCameraFramePool.h"
#include "engine/render/video_in/HZXVideoInputManagerWebcam.h"
#include "foundation/utils/QRVNDispatch.h"
#include "tests/engine/render/video_in/CameraTestSupport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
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
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Every plain form given back here, so whatever any library news (the GL driver's compiler uses the
// nothrow and array forms too) is freed by the allocator that made it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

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

TEST(CameraFrameAllocations, copyingArrivingFramesIntoTheBufferAllocatesNothingOnceItRuns) {
  HZXCameraFramePool pool;
  HZXLockedImageBuffer buffer;
  for (PWPixelFormat format : {PWPixelFormat::BGRA, PWPixelFormat::NV12}) {
    const std::shared_ptr<const HZXCameraFrame> frames[2] = {patternFrame(format, 64, 48, 0, 0),
                                                             patternFrame(format, 64, 48, 0, 1)};
    for (int i = 0; i < 3; ++i) buffer.setContents(pool.copyOf(*frames[i % 2]));  // the first make the memory
    const uint64_t made = pool.allocations();
    long during = 0;
    for (int i = 0; i < 100; ++i) {
      allocations = 0;
      counting = true;
      buffer.setContents(pool.copyOf(*frames[i % 2]));
      counting = false;
      during += allocations;
    }
    EXPECT_EQ(during, 0) << pwPixelFormatName(format) << ": allocations in copying 100 camera frames";
    EXPECT_EQ(pool.allocations(), made) << pwPixelFormatName(format);
    EXPECT_EQ(pool.slotCount(), 2u) << "the frame waiting in the buffer and the one being written";
    bool same = false;
    buffer.performActionIfFresh([&](const HZXLockedImageBuffer::Frame& frame) {
      same = frame && std::memcmp(frame->planes[0].data, frames[1]->planes[0].data, frame->planes[0].mappedBytes) == 0;
    });
    EXPECT_TRUE(same) << pwPixelFormatName(format) << ": the buffer holds a copy of the newest frame";
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QRVNDispatch::markMainQueue();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
