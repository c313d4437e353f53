// Turns the planes of a YUV camera frame (NV12, I420 or YUYV) into an upright RGB image of the
// frame's size, still sRGB-encoded (the sRGB-to-linear filter follows it). Kernel:
// HZXKitKernels/HZXFilterCameraYUV.fsh. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

class HZXFilterCameraYUV : public HZXFilter {
 public:
  enum Layout { kNV12 = 0, kI420 = 1, kYUYV = 2 };

  std::vector<std::string> inputNames() override { return {"luma", "chroma", "chromaV"}; }
  std::vector<std::string> controlNames() override { return {"layout", "height", "fullRange", "bt709"}; }
};
