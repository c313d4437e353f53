// Anything the layer can draw as an image: an image, a uniform colour, a filter's output, an image
// accumulator. Filter inputs and port contents are drawables, held by shared pointer and compared by
// identity. drawWithContext runs on the thread that has the context current (the render queue).
#pragma once

#include <memory>

class KXContext;
class KXFilter;
class KXImage;
class KXSelect;

class KXDrawable {
 public:
  virtual ~KXDrawable() = default;

  // The drawable's picture for this frame. Never null while the context is valid: a drawable that
  // cannot draw answers the context's black image.
  virtual std::shared_ptr<KXImage> drawWithContext(KXContext& context) = 0;

  // The filter behind this drawable, for graph walks that fuse pointwise chains; null otherwise.
  virtual KXFilter* asFilter() { return nullptr; }

  // The picture a draw would answer now, without drawing anything: what the layer plans chains ahead
  // with (its size, format, and whether it is a colour). Null when that cannot be known without a draw.
  virtual std::shared_ptr<KXImage> pictureWithoutDrawing(KXContext& context) {
    (void)context;
    return nullptr;
  }
  // The select behind this drawable (KXSelect), for graph walks; null otherwise.
  virtual KXSelect* asSelect() { return nullptr; }
};
