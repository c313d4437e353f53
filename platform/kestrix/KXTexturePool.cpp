/*
 * Hands out render targets, each a rectangle texture with its own framebuffer, and reuses them by
 * size and format. acquire() looks in the bucket for the wanted key and falls back to create()
 * when each image there is still in use. An image counts as free when the pool's shared_ptr is the
 * last one, so callers give it back by dropping theirs. trim() deletes images that stayed free too
 * long, while clear() deletes them even if they are held elsewhere.
 */
#include "platform/kestrix/KXTexturePool.h"

#include <string>

#include <QOpenGLFunctions_3_3_Core>

#include "platform/kestrix/KXGLState.h"
#include "platform/kestrix/KXLog.h"

// clear() makes GL calls, so the GL context has to be current when the pool is destroyed.
KXTexturePool::~KXTexturePool() { clear(); }

// Packs width from bit 32 up, height from bit 8 and the format into the low 8 bits. For example
// 256x2 in RGBA16F gives 0x10000000201. Heights below 2^24 stay clear of the width bits.
uint64_t KXTexturePool::keyFor(KXSize size, KXPixelFormat format) {
  return (uint64_t(uint32_t(size.width)) << 32) | (uint64_t(uint32_t(size.height)) << 8) | uint64_t(format);
}

std::shared_ptr<KXImage> KXTexturePool::acquire(KXSize size, KXPixelFormat format, uint64_t frame) {
  if (size.isEmpty()) return nullptr;
  auto& bucket = buckets_[keyFor(size, format)];
  for (auto& image : bucket) {
    // Only the pool holds it: no filter output, accumulator or destination needs its picture.
    if (image.use_count() == 1) {
      image->lastUsedFrame = frame;
      image->markRewritten();
      return image;
    }
  }
  auto image = create(size, format);
  if (!image) return nullptr;
  image->lastUsedFrame = frame;
  bucket.push_back(image);
  return image;
}

std::shared_ptr<KXImage> KXTexturePool::create(KXSize size, KXPixelFormat format) {
  KXGLuint texture = 0;
  gl_->glGenTextures(1, &texture);
  state_->bindRectangleTexture(0, texture);
  const GLint internal = format == KXPixelFormat::RGBA16F   ? GL_RGBA16F
                         : format == KXPixelFormat::RGBA32F ? GL_RGBA32F
                                                            : GL_RGBA8;
  const GLenum type = format == KXPixelFormat::RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
  // The null pointer allocates storage without filling it, so a new image has undefined contents
  // until something is drawn.
  gl_->glTexImage2D(GL_TEXTURE_RECTANGLE, 0, internal, size.width, size.height, 0, GL_RGBA, type, nullptr);
  gl_->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl_->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl_->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_->glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  KXGLuint framebuffer = 0;
  gl_->glGenFramebuffers(1, &framebuffer);
  state_->bindDrawFramebuffer(framebuffer);
  gl_->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE, texture, 0);
  const GLenum status = gl_->glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    kxLog(KXLogLevel::Error, "Could not make a " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                                 " render target (framebuffer status " + std::to_string(status) + ")");
    state_->bindDrawFramebuffer(0);
    gl_->glDeleteFramebuffers(1, &framebuffer);
    state_->forgetTexture(texture);
    gl_->glDeleteTextures(1, &texture);
    return nullptr;
  }
  ++created_;
  return std::make_shared<KXImage>(KXImage::Kind::Pooled, texture, framebuffer, size, format, false);
}

void KXTexturePool::destroy(KXImage& image) {
  KXGLuint framebuffer = image.framebuffer();
  KXGLuint texture = image.texture();
  if (framebuffer) gl_->glDeleteFramebuffers(1, &framebuffer);
  if (texture) {
    // GL may give a deleted name to a new texture, so the state object drops it before the
    // deletion.
    state_->forgetTexture(texture);
    gl_->glDeleteTextures(1, &texture);
  }
  image.invalidateTexture();
}

void KXTexturePool::trim(uint64_t frame, uint64_t idleFrames) {
  state_->bindDrawFramebuffer(0);
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    auto& bucket = it->second;
    for (size_t i = 0; i < bucket.size();) {
      auto& image = bucket[i];
      // The comparison is strict: with lastUsedFrame 10 and idleFrames 5, the image survives frame
      // 15 and goes at frame 16.
      if (image.use_count() == 1 && frame > image->lastUsedFrame + idleFrames) {
        destroy(*image);
        // The last image fills the gap and i stays put, so the moved image is checked next.
        bucket[i] = std::move(bucket.back());
        bucket.pop_back();
      } else {
        ++i;
      }
    }
    it = bucket.empty() ? buckets_.erase(it) : std::next(it);
  }
}

void KXTexturePool::clear() {
  for (auto& [key, bucket] : buckets_) {
    for (auto& image : bucket) destroy(*image);
  }
  buckets_.clear();
}

size_t KXTexturePool::textureCount() const {
  size_t count = 0;
  for (const auto& [key, bucket] : buckets_) count += bucket.size();
  return count;
}
