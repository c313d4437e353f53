// The textures that filters render into, each with its framebuffer, kept by size and format. A
// texture is handed out again once nobody but the pool holds its image, so a steady filter graph
// creates no texture or framebuffer after its first frame. Owned by KXContext; render thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/kestrix/KXImage.h"

class QOpenGLFunctions_3_3_Core;
class KXGLState;

class KXTexturePool {
 public:
  KXTexturePool(QOpenGLFunctions_3_3_Core* gl, KXGLState* state) : gl_(gl), state_(state) {}
  ~KXTexturePool();
  KXTexturePool(const KXTexturePool&) = delete;
  KXTexturePool& operator=(const KXTexturePool&) = delete;

  // A free image of that size and format, made when none is free; null when GL refuses.
  std::shared_ptr<KXImage> acquire(KXSize size, KXPixelFormat format, uint64_t frame);

  // Deletes free textures that no one asked for during the last `idleFrames` frames.
  void trim(uint64_t frame, uint64_t idleFrames);
  // Deletes every texture (the context is going away); images still held elsewhere become empty.
  void clear();

  // Number of textures the pool holds, and how many it ever created.
  size_t textureCount() const;
  uint64_t texturesCreated() const { return created_; }

 private:
  static uint64_t keyFor(KXSize size, KXPixelFormat format);
  std::shared_ptr<KXImage> create(KXSize size, KXPixelFormat format);
  void destroy(KXImage& image);

  QOpenGLFunctions_3_3_Core* gl_;
  KXGLState* state_;
  std::unordered_map<uint64_t, std::vector<std::shared_ptr<KXImage>>> buckets_;
  uint64_t created_ = 0;
};
