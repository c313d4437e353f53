#include "platform/kestrix/KXImage.h"

#include <atomic>

#include "platform/kestrix/KXContext.h"

namespace {
// Content ids of rewritten images count up from 1; constant colours use ids with the top bit set.
std::atomic<uint64_t> g_nextContentId{1};
}  // namespace

uint64_t KXImage::nextContentId() { return g_nextContentId.fetch_add(1, std::memory_order_relaxed); }

KXImage::KXImage(Kind kind, KXGLuint texture, KXGLuint framebuffer, KXSize dimensions, KXPixelFormat format,
                 bool flipped)
    : kind_(kind),
      texture_(texture),
      framebuffer_(framebuffer),
      dimensions_(dimensions),
      format_(format),
      flipped_(flipped),
      contentId_(nextContentId()) {}

void KXImage::setConstantColor(const std::array<float, 4>& rgba, uint64_t contentId) {
  color_ = rgba;
  contentId_ = contentId;
}

std::shared_ptr<KXImage> KXImage::pictureWithoutDrawing(KXContext&) {
  if (!flipped_) return shared_from_this();
  return upright_ && uprightOf_ == contentId_ ? upright_ : nullptr;
}

std::shared_ptr<KXImage> KXImage::drawWithContext(KXContext& context) {
  if (!flipped_) return shared_from_this();
  if (!upright_ || uprightOf_ != contentId_) {
    if (context.isWarming()) {
      // A warming copy is no picture: it is not kept.
      auto copy = context.uprightCopy(*this);
      return copy ? copy : context.blackImage();
    }
    upright_ = context.uprightCopy(*this);
    uprightOf_ = contentId_;
  }
  return upright_ ? upright_ : context.blackImage();
}
