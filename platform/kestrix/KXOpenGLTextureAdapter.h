// Wraps a rectangle texture made outside the layer (camera uploads, frames of other programs) as
// a KXImage without copying it. The texture stays its maker's: it must live, and keep its
// picture, while the image is drawn; an accumulator copies such images. A flipped texture (row 0
// at the top) is turned upright once, when it is first drawn. Render thread.
#pragma once

#include <memory>

#include "platform/kestrix/KXTypes.h"

class KXContext;
class KXImage;

class KXOpenGLTextureAdapter {
 public:
  static std::shared_ptr<KXOpenGLTextureAdapter> adapterWithContext(const std::shared_ptr<KXContext>& context);

  std::shared_ptr<KXImage> convertTexture(KXGLuint texture, KXSize size) { return convertTexture(texture, size, false); }
  std::shared_ptr<KXImage> convertTexture(KXGLuint texture, KXSize size, bool isFlipped);

 private:
  std::weak_ptr<KXContext> context_;
};
