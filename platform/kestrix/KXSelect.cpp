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
  // Drawn itself where no reader's chain walks through it, for a second frame (a reader's first pass
  // of its own draws it once before it fuses; a frame whose chain went through it does not count).
  const uint64_t frame = context.frameNumber();
  bool unwalked = false;
  if (!walked_ || walkedFrame_ != frame) {
    if (!drawnUnwalked_) {
      drawnUnwalked_ = true;
      drawnUnwalkedSince_ = frame;
    }
    unwalked = frame > drawnUnwalkedSince_ && !context.isInFusedProgramFallback();
  }
  KXFilter* filter = drawable ? drawable->asFilter() : nullptr;
  // Then an alternative chosen for the first time ends its chain's fused pass at once, its own program
  // built, and the chains the other alternatives end are planned here, once for each index and chain
  // drawn.
  if (unwalked && filter) filter->readyBeforeFirstDraw(context);
  auto picture = drawable ? drawable->drawWithContext(context) : context.blackImage();
  if (unwalked && choice_) {
    const uint64_t chain = filter ? filter->drawnChainSignature() : 0;
    if (aheadQueuedIndex_ != choice_->index() || aheadQueuedChain_ != chain) {
      aheadQueuedIndex_ = choice_->index();
      aheadQueuedChain_ = chain;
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
