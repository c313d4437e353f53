// One captured camera frame in memory, as the capture thread received it: pixel format, size in
// pixels, and per plane its first byte, bytes per row and the bytes actually there. The frame keeps
// whatever holds the memory (a mapped video frame) alive until the last copy of it goes.
// Plain data; made on a capture thread, read on the render queue.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The pixel formats we upload; RGB ones go up as they are, YUV ones are converted on the GPU.
enum class HZXCameraPixelFormat : uint8_t { Unknown, RGBA, BGRA, RGBX, BGRX, NV12, YUYV, I420 };

const char* hzxCameraPixelFormatName(HZXCameraPixelFormat format);
bool hzxCameraPixelFormatIsRGB(HZXCameraPixelFormat format);

struct HZXCameraFramePlane {
  const uint8_t* data = nullptr;
  size_t bytesPerRow = 0;
  size_t mappedBytes = 0;
};

struct HZXCameraFrame {
  // Larger frames are refused: no camera delivers them, and a texture could not hold them.
  static constexpr int kMaximumSide = 8192;

  HZXCameraPixelFormat format = HZXCameraPixelFormat::Unknown;
  int width = 0;
  int height = 0;
  int planeCount = 0;
  std::array<HZXCameraFramePlane, 3> planes{};
  bool fullRange = false;  // YUV: full-range values instead of video range (16-235)
  bool bt709 = false;      // YUV: the HD matrix instead of the SD one
  std::shared_ptr<const void> keepAlive;

  // Why this frame cannot be uploaded (unknown format, zero or absurd size, missing planes, rows
  // shorter than the width, fewer bytes than the stated size), or none when it can.
  std::optional<std::string> problem() const;

  // Planes the format has, and each plane's samples per row, rows and bytes per sample.
  static int planesOf(HZXCameraPixelFormat format);
  struct PlaneShape {
    int width = 0;
    int height = 0;
    int bytesPerSample = 0;
  };
  PlaneShape planeShape(int plane) const;
};
