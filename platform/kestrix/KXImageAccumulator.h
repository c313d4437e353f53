// Holds a picture across frames: setImage takes the drawable's picture at the moment of the call,
// and from then until the next call the accumulator presents that picture, whatever later happens
// to the drawable (a feedback loop sees the previous frame). Pooled pictures are kept by reference
// (their filter draws its next frame elsewhere); outside textures are copied. A filter's picture may
// also be taken when the frame ends (setImageAtFrameEnd). Render thread.
#pragma once

#include <memory>

#include "platform/kestrix/KXDrawable.h"

class KXImageAccumulator : public KXDrawable, public std::enable_shared_from_this<KXImageAccumulator> {
 public:
  static std::shared_ptr<KXImageAccumulator> accumulatorWithContext(const std::shared_ptr<KXContext>& context);

  // Draws `drawable` now (null clears the picture, which then reads as black: KXContext::blackPicture).
  void setImage(const std::shared_ptr<KXDrawable>& drawable);
  // Takes `drawable`'s picture when the context's frame ends (its flush), after the frame's own
  // drawing has drawn it (a filter then answers its cached picture), or at the latest when the next
  // picture is asked for (a caller that never ends frames); until then the previous picture stays.
  // A feedback loop so reads last frame's picture all through this frame, the frame's filters run
  // once, and nothing is drawn while the rack is being evaluated.
  void setImageAtFrameEnd(const std::shared_ptr<KXDrawable>& drawable);
  // Layer internal: the frame's end takes the deferred picture.
  void takeDeferredPicture();
  const std::shared_ptr<KXImage>& image() const { return image_; }

  std::shared_ptr<KXImage> drawWithContext(KXContext& context) override;
  std::shared_ptr<KXImage> pictureWithoutDrawing(KXContext& context) override { return drawWithContext(context); }

 private:
  std::weak_ptr<KXContext> context_;
  std::shared_ptr<KXImage> image_;
  std::shared_ptr<KXDrawable> deferred_;
};
