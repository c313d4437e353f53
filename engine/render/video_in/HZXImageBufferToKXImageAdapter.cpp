/*
 * Keeps a set of textures matching the latest frame's size and format, and rewrites their pixels
 * for each frame. A frame is checked first, then the textures are remade if size or format
 * changed, then the planes are uploaded, and last the images over them are marked as rewritten.
 * RGB frames feed the sRGB filter directly, YUV frames through the YUV filter. That wiring is done
 * when textures are made, so later frames of the same kind only upload and set controls.
 */
#include "engine/render/video_in/HZXImageBufferToKXImageAdapter.h"

#include "engine/render/video_in/HZXFilterCameraYUV.h"
#include "engine/render/video_in/HZXVideoInLog.h"
#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXFilterConvertFromSRGB.h"
#include "platform/kestrix/KXImage.h"

#include <QOpenGLFunctions_3_3_Core>

namespace {

struct PlaneTexture {
  GLint internalFormat;
  GLenum format;
};

// How each plane of a YUV format is held on the GPU.
PlaneTexture planeTexture(HZXCameraPixelFormat format, int plane) {
  // NV12 keeps its two chroma values side by side, hence two channels for its second plane; I420
  // has one channel in each plane.
  switch (format) {
    case HZXCameraPixelFormat::NV12: return plane == 0 ? PlaneTexture{GL_R8, GL_RED} : PlaneTexture{GL_RG8, GL_RG};
    case HZXCameraPixelFormat::I420: return {GL_R8, GL_RED};
    // RGB formats also land here when upload() asks; it then replaces the answer with its own
    // format.
    default: return {GL_RGBA8, GL_RGBA};  // YUYV: one texel per pixel pair
  }
}

}  // namespace

HZXImageBufferToKXImageAdapter::HZXImageBufferToKXImageAdapter(std::shared_ptr<KXContext> context)
    : context_(context) {}

HZXImageBufferToKXImageAdapter::~HZXImageBufferToKXImageAdapter() { cleanUp(); }

bool HZXImageBufferToKXImageAdapter::textureNeedsToBeCreated(KXSize size, HZXCameraPixelFormat format) const {
  // A count of zero means nothing has been made since construction or cleanUp(). The format counts
  // as well as the size: going from NV12 to YUYV at 1280x720 remakes the textures.
  return texturesMade_ == 0 || !(size == textureSize_) || format != textureFormat_;
}

std::shared_ptr<KXDrawable> HZXImageBufferToKXImageAdapter::convert(const HZXCameraFrame& frame) {
  if (auto problem = frame.problem()) {
    // Only a message that differs from the last one is logged, so thirty frames in a row with the
    // same fault give one line. A good frame clears the memory, and the fault is logged again if
    // it returns.
    if (*problem != lastProblem_) HZXVideoInLog::error("A camera frame was left out: " + *problem + ".");
    lastProblem_ = *problem;
    return nullptr;
  }
  lastProblem_.clear();
  auto context = context_.lock();
  if (!context) return nullptr;
  // Both filters are made at the first good frame and kept across size and format changes, so the
  // answered drawable stays the same object.
  if (!fromSRGB_) {
    fromSRGB_ = KXFilter::filterWithContext<KXFilterConvertFromSRGB>(context);
    yuv_ = KXFilter::filterWithContext<HZXFilterCameraYUV>(context);
  }
  const KXSize size{frame.width, frame.height};
  if (textureNeedsToBeCreated(size, frame.format) && !createTextures(frame)) return nullptr;
  upload(frame);
  if (hzxCameraPixelFormatIsRGB(frame.format)) {
    // The texture stays the same object while its pixels change, so both images over it are
    // marked.
    upload_->markRewritten();
    uploadFlipped_->markRewritten();
    return fromSRGB_;
  }
  for (const auto& image : planeImages_) {
    if (image) image->markRewritten();
  }
  // Range and matrix are set for every frame because they can change without a change of size or
  // format, which would not remake the textures.
  yuv_->setControl("fullRange", frame.fullRange ? 1.0 : 0.0);
  yuv_->setControl("bt709", frame.bt709 ? 1.0 : 0.0);
  return fromSRGB_;
}

bool HZXImageBufferToKXImageAdapter::createTextures(const HZXCameraFrame& frame) {
  auto context = context_.lock();
  // The old set goes first, so a pooled image is handed back before another is acquired.
  deleteTextures();
  const KXSize size{frame.width, frame.height};
  bool made = false;
  context->executeOpenGL([&] {
    if (hzxCameraPixelFormatIsRGB(frame.format)) {
      upload_ = context->acquireImage(size, KXPixelFormat::RGBA8);
      if (!upload_ || upload_->texture() == 0) return;
      // A second image over the same texture, flagged as flipped because camera rows arrive top
      // first. It shares the texture with upload_, so deleteTextures() drops it before that one.
      uploadFlipped_ = std::make_shared<KXImage>(KXImage::Kind::Wrapped, upload_->texture(), 0, size,
                                                 KXPixelFormat::RGBA8, true);
      made = true;
      return;
    }
    auto& gl = context->functions();
    gl.glActiveTexture(GL_TEXTURE0);
    for (int i = 0; i < frame.planeCount; ++i) {
      const HZXCameraFrame::PlaneShape shape = frame.planeShape(i);
      const PlaneTexture kind = planeTexture(frame.format, i);
      KXGLuint texture = 0;
      gl.glGenTextures(1, &texture);
      gl.glBindTexture(GL_TEXTURE_RECTANGLE, texture);
      // The null pointer reserves storage without filling it; upload() writes the pixels.
      gl.glTexImage2D(GL_TEXTURE_RECTANGLE, 0, kind.internalFormat, shape.width, shape.height, 0, kind.format,
                      GL_UNSIGNED_BYTE, nullptr);
      planeTextures_[size_t(i)] = texture;
      planeImages_[size_t(i)] = std::make_shared<KXImage>(KXImage::Kind::Wrapped, texture, 0,
                                                          KXSize{shape.width, shape.height}, KXPixelFormat::RGBA8, false);
    }
    gl.glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    made = true;
  });
  if (!made) {
    HZXVideoInLog::error("The camera's frames could not be brought onto the GPU: no texture of " +
                         std::to_string(size.width) + "x" + std::to_string(size.height) + ".");
    deleteTextures();
    return false;
  }
  textureSize_ = size;
  textureFormat_ = frame.format;
  ++texturesMade_;
  if (hzxCameraPixelFormatIsRGB(frame.format)) {
    fromSRGB_->setInput(uploadFlipped_);
    return true;
  }
  const double layout = frame.format == HZXCameraPixelFormat::NV12   ? HZXFilterCameraYUV::kNV12
                        : frame.format == HZXCameraPixelFormat::I420 ? HZXFilterCameraYUV::kI420
                                                                     : HZXFilterCameraYUV::kYUYV;
  yuv_->setInput("luma", planeImages_[0]);
  // Planes the format lacks are replaced by plane 0, so all three inputs are set: NV12 does this
  // for chromaV, YUYV for both chroma inputs.
  yuv_->setInput("chroma", planeImages_[1] ? planeImages_[1] : planeImages_[0]);
  yuv_->setInput("chromaV", planeImages_[2] ? planeImages_[2] : planeImages_[0]);
  yuv_->setControl("layout", layout);
  yuv_->setControl("height", double(size.height));
  // The output size is stated because the luma input cannot give it for YUYV: a texel there holds
  // two pixels, so a 1280-pixel row is 640 texels wide.
  yuv_->setCustomOutputSize(size);
  yuv_->setUsesCustomOutputSize(true);
  fromSRGB_->setInput(yuv_);
  return true;
}

void HZXImageBufferToKXImageAdapter::upload(const HZXCameraFrame& frame) {
  auto context = context_.lock();
  context->executeOpenGL([&] {
    auto& gl = context->functions();
    gl.glActiveTexture(GL_TEXTURE0);
    // With OpenGL's default alignment of 4, a tightly packed one-byte plane 638 samples wide would
    // be read as if its rows were 640 bytes apart, and the picture would slant.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int i = 0; i < frame.planeCount; ++i) {
      const HZXCameraFrame::PlaneShape shape = frame.planeShape(i);
      // OpenGL takes the row length in samples, not bytes: with two-byte chroma samples, 1344
      // bytes per row become 672.
      const HZXCameraFramePlane& plane = frame.planes[size_t(i)];
      GLenum format = planeTexture(frame.format, i).format;
      KXGLuint texture = planeTextures_[size_t(i)];
      if (hzxCameraPixelFormatIsRGB(frame.format)) {
        const bool bgr = frame.format == HZXCameraPixelFormat::BGRA || frame.format == HZXCameraPixelFormat::BGRX;
        // The texture is RGBA either way; naming the source order here lets OpenGL swap red and
        // blue during the upload.
        format = bgr ? GL_BGRA : GL_RGBA;
        texture = upload_->texture();
      }
      // The row length of this very frame: cameras pad rows, and not always alike.
      gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(plane.bytesPerRow / size_t(shape.bytesPerSample)));
      gl.glBindTexture(GL_TEXTURE_RECTANGLE, texture);
      gl.glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, shape.width, shape.height, format, GL_UNSIGNED_BYTE, plane.data);
    }
    // Back to OpenGL's defaults, since this state belongs to the context and would skew other
    // uploads in it.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.glBindTexture(GL_TEXTURE_RECTANGLE, 0);
  });
}

void HZXImageBufferToKXImageAdapter::deleteTextures() {
  auto context = context_.lock();
  bool any = false;
  // RGB frames leave these names at zero, and then the context is not entered at all.
  for (KXGLuint texture : planeTextures_) any = any || texture != 0;
  if (context && any) {
    context->executeOpenGL([&] {
      for (KXGLuint& texture : planeTextures_) {
        if (texture) context->functions().glDeleteTextures(1, &texture);
      }
    });
  }
  planeTextures_ = {};
  planeImages_ = {};
  uploadFlipped_.reset();
  upload_.reset();  // back to the pool
}

void HZXImageBufferToKXImageAdapter::cleanUp() {
  deleteTextures();
  // Zero alone makes the next convert() create textures, even for a frame of the same size and
  // format.
  texturesMade_ = 0;
  textureSize_ = {};
  textureFormat_ = HZXCameraPixelFormat::Unknown;
}
