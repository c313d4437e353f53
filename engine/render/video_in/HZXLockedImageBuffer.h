// The newest camera frame behind a lock: capture threads put frames in, the render queue takes a
// frame out at most once. Frames that arrive between two rendered frames replace each other; only
// the newest is kept. The lock is held for a swap of pointers on the capture side and for one
// upload on the render side; frames are released outside it.
#pragma once

#include "engine/render/video_in/HZXCameraFrame.h"

#include <functional>
#include <memory>
#include <mutex>

class HZXLockedImageBuffer {
 public:
  using Frame = std::shared_ptr<const HZXCameraFrame>;

  // Capture thread: holds the frame (or nothing) and marks the buffer fresh.
  void setContents(Frame frame);
  // Render queue: when fresh, calls `action` with the frame (possibly none) under the lock and
  // clears the fresh mark; otherwise does nothing. Answers whether it was fresh.
  bool performActionIfFresh(const std::function<void(const Frame&)>& action);
  // Drops the frame; the fresh mark stays as it is.
  void cleanUp();
  bool isFresh() const;

 private:
  mutable std::mutex lock_;
  Frame contents_;
  bool isFresh_ = false;
};
