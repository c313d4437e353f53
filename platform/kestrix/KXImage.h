// A picture on the GPU: a rectangle texture with its size in pixels (row 0 at the bottom unless
// flipped). Images come from the context's texture pool (filter outputs), wrap an outside texture
// (KXOpenGLTextureAdapter) or hold a uniform colour (KXColor). An image is itself a drawable.
//
// Every (re)write of an image's pixels gives it a new content id; caches compare content ids, so an
// image whose id did not change has not changed. A pooled image is reused by the pool only when no
// one but the pool holds it: holding the shared pointer keeps the picture.
// Render thread only, except that the last reference may be dropped on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/kestrix/KXDrawable.h"
#include "platform/kestrix/KXTypes.h"

class KXImage : public KXDrawable, public std::enable_shared_from_this<KXImage> {
 public:
  enum class Kind : uint8_t { Pooled, Wrapped, Constant };

  KXImage(Kind kind, KXGLuint texture, KXGLuint framebuffer, KXSize dimensions, KXPixelFormat format,
          bool flipped);

  KXGLuint texture() const { return texture_; }
  KXSize dimensions() const { return dimensions_; }
  KXPixelFormat format() const { return format_; }
  Kind kind() const { return kind_; }
  // The framebuffer that renders into this image; 0 for wrapped images.
  KXGLuint framebuffer() const { return framebuffer_; }
  // True when row 0 of the texture is the top line (frames from cameras and other programs).
  bool isFlipped() const { return flipped_; }
  bool isConstantColor() const { return kind_ == Kind::Constant; }
  // RGBA of a constant-colour image.
  const std::array<float, 4>& constantColor() const { return color_; }
  uint64_t contentId() const { return contentId_; }

  // Itself; a flipped image answers an upright copy made once.
  std::shared_ptr<KXImage> drawWithContext(KXContext& context) override;
  // Itself, or its upright copy once made (a flipped image's copy is made by a draw).
  std::shared_ptr<KXImage> pictureWithoutDrawing(KXContext& context) override;

  // Called by whoever just rewrote the pixels.
  void markRewritten() { contentId_ = nextContentId(); }
  static uint64_t nextContentId();

  // Layer internals.
  void setConstantColor(const std::array<float, 4>& rgba, uint64_t contentId);
  void invalidateTexture() { texture_ = 0; framebuffer_ = 0; }
  // Keeps the pooled texture a constant image shows alive.
  void setBacking(std::shared_ptr<KXImage> backing) { backing_ = std::move(backing); }
  uint64_t lastUsedFrame = 0;

 private:
  Kind kind_;
  KXGLuint texture_;
  KXGLuint framebuffer_;
  KXSize dimensions_;
  KXPixelFormat format_;
  bool flipped_;
  uint64_t contentId_;
  std::array<float, 4> color_{0, 0, 0, 1};
  std::shared_ptr<KXImage> upright_;
  std::shared_ptr<KXImage> backing_;
  uint64_t uprightOf_ = 0;
};
