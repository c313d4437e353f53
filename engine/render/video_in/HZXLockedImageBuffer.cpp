/*
 * Swaps frames in under a mutex and hands the newest one to an action once, tracked by the fresh
 * mark.
 */
#include "engine/render/video_in/HZXLockedImageBuffer.h"

void HZXLockedImageBuffer::setContents(Frame frame) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    contents_.swap(frame);
    isFresh_ = true;
  }
  // `frame` now holds the replaced one, released here without the lock.
}

bool HZXLockedImageBuffer::performActionIfFresh(const std::function<void(const Frame&)>& action) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!isFresh_) return false;
  // Runs under the lock, so the action must not call back into this buffer.
  action(contents_);
  isFresh_ = false;
  return true;
}

void HZXLockedImageBuffer::cleanUp() {
  // Declared before the guard, so the old frame is released after unlocking.
  Frame dropped;
  std::lock_guard<std::mutex> guard(lock_);
  contents_.swap(dropped);
}

bool HZXLockedImageBuffer::isFresh() const {
  std::lock_guard<std::mutex> guard(lock_);
  return isFresh_;
}
