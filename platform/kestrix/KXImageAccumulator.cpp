#include "platform/kestrix/KXImageAccumulator.h"

#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXLog.h"

std::shared_ptr<KXImageAccumulator> KXImageAccumulator::accumulatorWithContext(
    const std::shared_ptr<KXContext>& context) {
  auto accumulator = std::make_shared<KXImageAccumulator>();
  accumulator->context_ = context;
  return accumulator;
}

void KXImageAccumulator::setImageAtFrameEnd(const std::shared_ptr<KXDrawable>& drawable) {
  auto context = context_.lock();
  if (context && context->isWarming()) return;  // no picture to take (see setImage)
  if (!drawable || !context) {
    setImage(drawable);
    return;
  }
  // A frame that never ended (no flush came): its picture is taken now, before the next is asked for;
  // the context still holds this accumulator for the coming frame end, so it is not asked again.
  if (deferred_)
    takeDeferredPicture();
  else
    context->deferPictureToFrameEnd(weak_from_this());
  deferred_ = drawable;
}

void KXImageAccumulator::takeDeferredPicture() {
  std::shared_ptr<KXDrawable> drawable = std::move(deferred_);
  deferred_.reset();
  if (drawable) setImage(drawable);
}

void KXImageAccumulator::setImage(const std::shared_ptr<KXDrawable>& drawable) {
  // While warming nothing drawn is a picture: the one held (and one waiting for the frame's end) stays.
  if (auto context = context_.lock(); context && context->isWarming()) return;
  deferred_.reset();  // the frame's end finds nothing left to take
  if (!drawable) {
    image_.reset();
    return;
  }
  auto context = context_.lock();
  if (!context) {
    kxLog(KXLogLevel::Error, "KXImageAccumulator: its context is gone; the picture is not taken");
    return;
  }
  if (drawable.get() == this) return;  // its own picture stays
  std::shared_ptr<KXImage> picture = drawable->drawWithContext(*context);
  if (picture && picture->kind() == KXImage::Kind::Wrapped) {
    picture = context->copyImage(*picture, context->workingFormat());
  }
  image_ = std::move(picture);
}

std::shared_ptr<KXImage> KXImageAccumulator::drawWithContext(KXContext& context) {
  // Before its first picture a black one of the context's size, a texture as its pictures are: the
  // programs reading it are then those of the frames after.
  return image_ ? image_ : context.blackPicture();
}
