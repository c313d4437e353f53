#include "platform/kestrix/KXSelect.h"

#include "platform/kestrix/KXChoice.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilter.h"
#include "platform/kestrix/KXImage.h"

KXSelect::KXSelect(std::shared_ptr<KXChoice> choice) : choice_(std::move(choice)) {
  alternatives_.resize(choice_ ? choice_->count() : 1);
}

void KXSelect::setAlternative(size_t index, std::shared_ptr<KXDrawable> drawable) {
  if (index >= alternatives_.size() || drawable.get() == this) return;
  if (alternatives_[index] != drawable) alternatives_[index] = std::move(drawable);
}

KXDrawable* KXSelect::alternative(size_t index) const {
  return index < alternatives_.size() ? alternatives_[index].get() : nullptr;
}

KXDrawable* KXSelect::selected() const { return alternative(choice_ ? choice_->index() : 0); }

std::shared_ptr<KXImage> KXSelect::drawWithContext(KXContext& context) {
  KXDrawable* drawable = selected();
  // Drawn itself (a walk goes through it without drawing it), for a second frame in a row: by a reader
  // that does not walk through it, or by one drawing after a walk went through it this frame (the main
  // output's copy taking the frame's picture at its end). A reader's first pass of its own draws it in
  // one frame before it fuses: no run of two.
  const uint64_t frame = context.frameNumber();
  if (!drawnDirectly_ || directFrame_ != frame) {
    if (!drawnDirectly_ || directFrame_ + 1 != frame) directSince_ = frame;
    drawnDirectly_ = true;
    directFrame_ = frame;
  }
  const bool drawnItself = frame > directSince_ && !context.isInFusedProgramFallback();
  KXFilter* filter = drawable ? drawable->asFilter() : nullptr;
  // Then an alternative chosen for the first time ends its chain's fused pass at once, its own program
  // built, and the chains the other alternatives end are planned here, once for each index and chain
  // drawn, and again when a chain elsewhere took a new shape (a change upstream of an alternative that is
  // not drawn changes the chain it ends, and this select's own alternative may draw no chain of its own:
  // a picture kept in a reader's pass).
  if (drawnItself && filter) filter->readyBeforeFirstDraw(context);
  auto picture = drawable ? drawable->drawWithContext(context) : context.blackImage();
  if (drawnItself && choice_) {
    const uint64_t chain = filter ? filter->drawnChainSignature() : 0;
    if (aheadQueuedIndex_ != choice_->index() || aheadQueuedChain_ != chain ||
        aheadQueuedShapes_ != context.chainShapesDrawn()) {
      aheadQueuedIndex_ = choice_->index();
      aheadQueuedChain_ = chain;
      aheadQueuedShapes_ = context.chainShapesDrawn();
      context.queueAlternativesAhead(*this);
    }
  }
  return picture;
}

std::shared_ptr<KXImage> KXSelect::pictureWithoutDrawing(KXContext& context) {
  KXDrawable* drawable = selected();
  return drawable ? drawable->pictureWithoutDrawing(context) : context.blackImage();
}

KXFilter* KXSelect::asFilter() {
  KXDrawable* drawable = selected();
  return drawable ? drawable->asFilter() : nullptr;
}
