// Reads frames back to the CPU through a ring of pixel-buffer objects: enqueue starts the copy of a
// frame into the next buffer and returns at once; takeFinished hands out the oldest frame whose
// copy is done (RGBA8, bottom row first), normally one or two frames later, so the render thread
// does not wait for the GPU in the frame it drew. Render thread, with the context current.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kestrix/KXTypes.h"

class KXContext;
class KXImage;

class KXPixelReader {
 public:
  // `depth` frames may be in flight (at least 2).
  explicit KXPixelReader(const std::shared_ptr<KXContext>& context, int depth = 3);
  ~KXPixelReader();
  KXPixelReader(const KXPixelReader&) = delete;
  KXPixelReader& operator=(const KXPixelReader&) = delete;

  // False when every buffer still holds an untaken frame or the image cannot be read.
  bool enqueue(const std::shared_ptr<KXImage>& image);

  // Calls consumer(pixels, size, bytesPerRow) with the oldest finished frame and answers true;
  // false when none is finished (with `wait`, waits for the oldest one in flight instead).
  template <class Consumer>
  bool takeFinished(Consumer&& consumer, bool wait = false) {
    KXSize size;
    const uint8_t* pixels = mapOldest(size, wait);
    if (!pixels) return false;
    consumer(pixels, size, size.width * 4);
    unmapOldest();
    return true;
  }

  // The same without a copy: maps the oldest finished frame and keeps it mapped until releaseHeld,
  // so that another thread can read the pixels meanwhile (the pointer stays valid until then). One
  // frame is held at a time; null when none is finished or one is held already.
  const uint8_t* holdFinished(KXSize& size);
  void releaseHeld();
  bool isHolding() const { return holding_; }

  size_t framesInFlight() const;

 private:
  struct Slot {
    KXGLuint buffer = 0;
    void* fence = nullptr;  // GLsync
    size_t capacity = 0;
    KXSize size;
    bool busy = false;
  };
  const uint8_t* mapOldest(KXSize& size, bool wait);
  void unmapOldest();

  std::weak_ptr<KXContext> context_;
  std::vector<Slot> slots_;
  size_t next_ = 0;
  size_t oldest_ = 0;
  bool holding_ = false;
};
