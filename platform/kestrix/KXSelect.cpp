#include "platform/kestrix/KXSelect.h"

#include "platform/kestrix/KXChoice.h"
#include "platform/kestrix/KXContext.h"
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
  return drawable ? drawable->drawWithContext(context) : context.blackImage();
}

std::shared_ptr<KXImage> KXSelect::pictureWithoutDrawing(KXContext& context) {
  KXDrawable* drawable = selected();
  return drawable ? drawable->pictureWithoutDrawing(context) : context.blackImage();
}

KXFilter* KXSelect::asFilter() {
  KXDrawable* drawable = selected();
  return drawable ? drawable->asFilter() : nullptr;
}
