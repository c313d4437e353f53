// Camera frames in memory of our own. A captured frame points into the capture layer's mapping of
// its stream's buffer, and that mapping can go at any moment: PipeWire unmaps a stream's buffers
// when they are removed (the camera unplugged, the stream stopped or renegotiated), whatever
// references to them are still held. So a frame is copied out as it arrives and only copies wait
// in the locked buffer for the render queue.
// The memory is reused: a copy goes into a slot that nobody but the pool holds any more, so frames
// of a steady size and format allocate nothing (two slots in steady state: the one waiting in the
// locked buffer and the one being written). A slot's memory grows when a frame needs more.
//
// Threads: copies are made on the thread frames arrive on; a copy may be released on any thread,
// also after the pool has gone.
#pragma once

#include "engine/render/video_in/HZXCameraFrame.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class HZXCameraFramePool {
 public:
  // At most this many slots are kept; a copy made while all of them are held is let go with its
  // last holder.
  static constexpr size_t kMaximumSlots = 4;

  // A copy of `frame` (one without a problem()) with its planes, stride kept, in pooled memory.
  std::shared_ptr<const HZXCameraFrame> copyOf(const HZXCameraFrame& frame);

  // For tests: slots kept, and times a slot's memory was made or grown.
  size_t slotCount() const;
  uint64_t allocations() const;

 private:
  struct Slot {
    HZXCameraFrame frame;
    std::vector<uint8_t> bytes;
  };
  mutable std::mutex lock_;  // held while a slot is chosen, not during the copy
  std::vector<std::shared_ptr<Slot>> slots_;
  uint64_t allocations_ = 0;
};
