// Brings camera frames onto the GPU for the patch. RGB frames go up as they are into one pooled
// image, reused while the frame size stays; YUV frames go up plane by plane and are converted by
// HZXFilterCameraYUV. Either way the result passes the sRGB-to-linear filter, which the adapter
// answers (pointwise, it folds into the filters that read it). One upload and one conversion pass
// per new frame; nothing is allocated while the size and format stay. Rows are read with the
// frame's own bytes per row, set for every upload and restored after it.
//
// Render queue (the Kestrix context's thread); the context must outlive the adapter.
#pragma once

#include "engine/render/video_in/HZXCameraFrame.h"
#include "platform/kestrix/KXTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class HZXFilterCameraYUV;
class KXContext;
class KXDrawable;
class KXFilterConvertFromSRGB;
class KXImage;

class HZXImageBufferToKXImageAdapter {
 public:
  explicit HZXImageBufferToKXImageAdapter(std::shared_ptr<KXContext> context);
  ~HZXImageBufferToKXImageAdapter();
  HZXImageBufferToKXImageAdapter(const HZXImageBufferToKXImageAdapter&) = delete;
  HZXImageBufferToKXImageAdapter& operator=(const HZXImageBufferToKXImageAdapter&) = delete;

  // Uploads the frame and answers the patch's image of it (linear light); none for a frame that
  // cannot be uploaded (nothing on the GPU changes then), logged once per kind of fault in a row.
  std::shared_ptr<KXDrawable> convert(const HZXCameraFrame& frame);
  bool textureNeedsToBeCreated(KXSize size, HZXCameraPixelFormat format) const;
  // Deletes the textures (inside the context).
  void cleanUp();

  KXSize textureSize() const { return textureSize_; }
  HZXCameraPixelFormat textureFormat() const { return textureFormat_; }
  // Times the textures were (re)made: once per size or format change.
  uint64_t texturesMade() const { return texturesMade_; }
  // The image the latest RGB frame went into (the pooled one), for tests.
  const std::shared_ptr<KXImage>& uploadImage() const { return upload_; }

 private:
  bool createTextures(const HZXCameraFrame& frame);
  void deleteTextures();
  void upload(const HZXCameraFrame& frame);

  std::weak_ptr<KXContext> context_;
  std::shared_ptr<KXFilterConvertFromSRGB> fromSRGB_;
  std::shared_ptr<HZXFilterCameraYUV> yuv_;
  std::shared_ptr<KXImage> upload_;                        // RGB: the pooled image
  std::shared_ptr<KXImage> uploadFlipped_;                 // the same texture, rows top first
  std::array<KXGLuint, 3> planeTextures_{};                // YUV: one texture per plane
  std::array<std::shared_ptr<KXImage>, 3> planeImages_{};  // wrapped, for the YUV filter
  KXSize textureSize_;
  HZXCameraPixelFormat textureFormat_ = HZXCameraPixelFormat::Unknown;
  uint64_t texturesMade_ = 0;
  std::string lastProblem_;  // logged once until a frame is good again
};
