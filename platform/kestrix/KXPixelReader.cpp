/*
 * Moves frames through a ring of slots, each a pixel buffer with a fence. enqueue fills the slot
 * at next_ and marks it busy; mapOldest maps the slot at oldest_ once its fence has signalled, and
 * unmapOldest frees it and advances. Frames therefore come out in the order they went in, and each
 * successful map must be paired with one unmap before the next.
 */
#include "platform/kestrix/KXPixelReader.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"

KXPixelReader::KXPixelReader(const std::shared_ptr<KXContext>& context, int depth)
    : context_(context), slots_(size_t(depth < 2 ? 2 : depth)) {}

KXPixelReader::~KXPixelReader() {
  auto context = context_.lock();
  if (!context || QOpenGLContext::currentContext() != context->openGLContext()) return;
  releaseHeld();
  QOpenGLFunctions_3_3_Core& gl = context->functions();
  for (auto& slot : slots_) {
    if (slot.fence) gl.glDeleteSync(static_cast<GLsync>(slot.fence));
    if (slot.buffer) gl.glDeleteBuffers(1, &slot.buffer);
  }
}

// A held frame counts too, since its slot stays busy until it is unmapped.
size_t KXPixelReader::framesInFlight() const {
  size_t count = 0;
  for (const auto& slot : slots_) count += slot.busy ? 1 : 0;
  return count;
}

bool KXPixelReader::enqueue(const std::shared_ptr<KXImage>& image) {
  auto context = context_.lock();
  if (!context || !image || !image->texture()) return false;
  Slot& slot = slots_[next_];
  // The ring is full: next_ has caught up with the oldest untaken frame.
  if (slot.busy) return false;
  std::shared_ptr<KXImage> source = image;
  // glReadPixels needs a framebuffer and takes rows as stored, so an image without one, or a
  // flipped one, is read from a copy.
  if (!source->framebuffer() || source->isFlipped()) source = context->copyImage(*image, KXPixelFormat::RGBA8);
  if (!source) return false;
  QOpenGLFunctions_3_3_Core& gl = context->functions();
  const KXSize size = source->dimensions();
  const size_t bytes = size_t(size.width) * size_t(size.height) * 4;
  if (!slot.buffer) gl.glGenBuffers(1, &slot.buffer);
  gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
  // Reallocated on any size change, smaller included, because mapOldest maps the whole capacity;
  // 1920x1080 takes 8,294,400 bytes.
  if (slot.capacity != bytes) {
    gl.glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_READ);
    slot.capacity = bytes;
  }
  gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, source->framebuffer());
  gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
  gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
  // With a pack buffer bound, the null pointer is an offset of 0 into it, not a client address.
  gl.glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // Placed after the read, so its signal means the pixels have reached the buffer.
  slot.fence = gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  slot.size = size;
  slot.busy = true;
  next_ = (next_ + 1) % slots_.size();
  return true;
}

const uint8_t* KXPixelReader::mapOldest(KXSize& size, bool wait) {
  if (holding_) return nullptr;  // the held frame is the oldest; it is not handed out twice
  auto context = context_.lock();
  if (!context) return nullptr;
  Slot& slot = slots_[oldest_];
  if (!slot.busy) return nullptr;
  QOpenGLFunctions_3_3_Core& gl = context->functions();
  GLsync fence = static_cast<GLsync>(slot.fence);
  const GLuint64 timeout = wait ? GLuint64(5'000'000'000ull) : 0;
  const GLenum state = gl.glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, timeout);
  // On a timeout the slot stays busy, so a later call can try the same frame again.
  if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED) return nullptr;
  gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
  void* pixels = gl.glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(slot.capacity), GL_MAP_READ_BIT);
  if (!pixels) {
    gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return nullptr;
  }
  // The buffer is left bound on success, as unmapOldest unmaps whichever buffer is bound.
  size = slot.size;
  return static_cast<const uint8_t*>(pixels);
}

const uint8_t* KXPixelReader::holdFinished(KXSize& size) {
  if (holding_) return nullptr;
  const uint8_t* pixels = mapOldest(size, false);
  if (!pixels) return nullptr;
  // The buffer stays mapped without being bound, so the context's other readbacks are unaffected.
  if (auto context = context_.lock()) context->functions().glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  holding_ = true;
  return pixels;
}

void KXPixelReader::releaseHeld() {
  if (!holding_) return;
  holding_ = false;
  auto context = context_.lock();
  if (!context) return;
  // holdFinished unbound the buffer, so it is bound again for unmapOldest; oldest_ has not moved
  // since, as holding_ blocks other maps.
  context->functions().glBindBuffer(GL_PIXEL_PACK_BUFFER, slots_[oldest_].buffer);
  unmapOldest();
}

void KXPixelReader::unmapOldest() {
  auto context = context_.lock();
  if (!context) return;
  QOpenGLFunctions_3_3_Core& gl = context->functions();
  Slot& slot = slots_[oldest_];
  gl.glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  gl.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  gl.glDeleteSync(static_cast<GLsync>(slot.fence));
  slot.fence = nullptr;
  slot.busy = false;
  oldest_ = (oldest_ + 1) % slots_.size();
}
