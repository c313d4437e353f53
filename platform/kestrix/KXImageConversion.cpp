/*
 * Reads a picture back through its framebuffer with glReadPixels, after copying images that have
 * no framebuffer or are stored top line first, and then mirrors the rows.
 */
#include "platform/kestrix/KXImageConversion.h"

#include <QOpenGLFunctions_3_3_Core>

#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"

QImage imageWithKXImage(KXContext& context, const std::shared_ptr<KXImage>& image) {
  if (!image || !image->texture() || image->dimensions().isEmpty()) return {};
  std::shared_ptr<KXImage> source = image;
  if (!source->framebuffer() || source->isFlipped()) source = context.copyImage(*image, KXPixelFormat::RGBA8);
  if (!source) return {};
  const KXSize size = source->dimensions();
  QImage result(size.width, size.height, QImage::Format_RGBA8888);
  if (result.isNull()) return {};
  QOpenGLFunctions_3_3_Core& gl = context.functions();
  gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, source->framebuffer());
  gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
  // A row takes width * 4 bytes, so an alignment of 4 adds no padding and the rows fit QImage's
  // scan lines.
  gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
  gl.glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, result.bits());
  gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL rows run bottom to top.
  return result.mirrored(false, true);
}
