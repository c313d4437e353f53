#include "engine/render/video_in/HZXCameraFramePool.h"

#include <atomic>
#include <cstring>

namespace {

// Bytes of a plane from its first row to the last pixel of its last row.
size_t planeBytes(const HZXCameraFrame& frame, int plane) {
  const HZXCameraFrame::PlaneShape shape = frame.planeShape(plane);
  const size_t rowBytes = size_t(shape.width) * size_t(shape.bytesPerSample);
  return frame.planes[size_t(plane)].bytesPerRow * size_t(shape.height - 1) + rowBytes;
}

// Planes start on cache lines.
size_t aligned(size_t bytes) { return (bytes + 63) & ~size_t(63); }

}  // namespace

std::shared_ptr<const HZXCameraFrame> HZXCameraFramePool::copyOf(const HZXCameraFrame& frame) {
  size_t total = 0;
  for (int i = 0; i < frame.planeCount; ++i) total += aligned(planeBytes(frame, i));
  std::shared_ptr<Slot> slot;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& candidate : slots_) {
      // Only the pool holds it: its frame was replaced in the locked buffer or dropped.
      if (candidate.use_count() == 1) {
        slot = candidate;
        break;
      }
    }
    if (!slot) {
      slot = std::make_shared<Slot>();
      if (slots_.size() < kMaximumSlots) slots_.push_back(slot);
    }
    if (slot->bytes.size() < total) {
      slot->bytes.resize(total);
      ++allocations_;
    }
  }
  // Its last holder let it go on another thread: whatever that holder read comes before the writes here.
  std::atomic_thread_fence(std::memory_order_acquire);
  HZXCameraFrame& copy = slot->frame;
  copy = frame;
  copy.keepAlive.reset();  // the copy holds nothing of the capture layer's
  uint8_t* out = slot->bytes.data();
  for (int i = 0; i < frame.planeCount; ++i) {
    const HZXCameraFramePlane& plane = frame.planes[size_t(i)];
    const size_t bytes = planeBytes(frame, i);
    std::memcpy(out, plane.data, bytes);
    copy.planes[size_t(i)] = {out, plane.bytesPerRow, bytes};
    out += aligned(bytes);
  }
  return std::shared_ptr<const HZXCameraFrame>(slot, &slot->frame);
}

size_t HZXCameraFramePool::slotCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return slots_.size();
}

uint64_t HZXCameraFramePool::allocations() const {
  std::lock_guard<std::mutex> guard(lock_);
  return allocations_;
}
