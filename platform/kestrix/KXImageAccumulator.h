// Holds a picture across frames: setImage takes the drawable's picture at the moment of the call,
// and from then until the next call the accumulator presents that picture, whatever later happens
// to the drawable (a feedback loop sees the previous frame). Pooled pictures are kept by reference
// (their filter draws its next frame elsewhere); outside textures are copied. Render thread.
#pragma once

#include <memory>

#include "platform/kestrix/KXDrawable.h"

class KXImageAccumulator : public KXDrawable {
 public:
  static std::shared_ptr<KXImageAccumulator> accumulatorWithContext(const std::shared_ptr<KXContext>& context);

  // Draws `drawable` now (null clears the picture, which then reads as black).
  void setImage(const std::shared_ptr<KXDrawable>& drawable);
  const std::shared_ptr<KXImage>& image() const { return image_; }

  std::shared_ptr<KXImage> drawWithContext(KXContext& context) override;

 private:
  std::weak_ptr<KXContext> context_;
  std::shared_ptr<KXImage> image_;
};
