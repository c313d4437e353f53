#include "platform/kestrix/KXOpenGLTextureAdapter.h"

#include "platform/kestrix/KXImage.h"

std::shared_ptr<KXOpenGLTextureAdapter> KXOpenGLTextureAdapter::adapterWithContext(
    const std::shared_ptr<KXContext>& context) {
  auto adapter = std::make_shared<KXOpenGLTextureAdapter>();
  adapter->context_ = context;
  return adapter;
}

std::shared_ptr<KXImage> KXOpenGLTextureAdapter::convertTexture(KXGLuint texture, KXSize size, bool isFlipped) {
  // A new image (and content id) per call: the texture's pixels may have changed since the last one.
  return std::make_shared<KXImage>(KXImage::Kind::Wrapped, texture, 0, size, KXPixelFormat::RGBA8, isFlipped);
}
