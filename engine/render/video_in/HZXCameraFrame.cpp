/*
 * Describes how each pixel format lays out its planes and checks a frame against that layout.
 * planesOf gives the plane count and planeShape the samples in each; problem compares both with
 * what the frame states and returns the first mismatch as text, or nullopt when there is none.
 */
#include "engine/render/video_in/HZXCameraFrame.h"

const char* hzxCameraPixelFormatName(HZXCameraPixelFormat format) {
  switch (format) {
    case HZXCameraPixelFormat::RGBA: return "RGBA";
    case HZXCameraPixelFormat::BGRA: return "BGRA";
    case HZXCameraPixelFormat::RGBX: return "RGBx";
    case HZXCameraPixelFormat::BGRX: return "BGRx";
    case HZXCameraPixelFormat::NV12: return "NV12";
    case HZXCameraPixelFormat::YUYV: return "YUYV";
    case HZXCameraPixelFormat::I420: return "I420";
    case HZXCameraPixelFormat::Unknown: break;
  }
  return "an unknown format";
}

bool hzxCameraPixelFormatIsRGB(HZXCameraPixelFormat format) {
  return format == HZXCameraPixelFormat::RGBA || format == HZXCameraPixelFormat::BGRA ||
         format == HZXCameraPixelFormat::RGBX || format == HZXCameraPixelFormat::BGRX;
}

int HZXCameraFrame::planesOf(HZXCameraPixelFormat format) {
  switch (format) {
    case HZXCameraPixelFormat::NV12: return 2;
    case HZXCameraPixelFormat::I420: return 3;
    case HZXCameraPixelFormat::Unknown: return 0;
    default: return 1;
  }
}

HZXCameraFrame::PlaneShape HZXCameraFrame::planeShape(int plane) const {
  // Rounded up so that an odd last column or row keeps its chroma sample: a width of 641 gives
  // 321.
  const int halfW = (width + 1) / 2;
  const int halfH = (height + 1) / 2;
  switch (format) {
    case HZXCameraPixelFormat::RGBA:
    case HZXCameraPixelFormat::BGRA:
    case HZXCameraPixelFormat::RGBX:
    case HZXCameraPixelFormat::BGRX: return {width, height, 4};
    case HZXCameraPixelFormat::YUYV: return {halfW, height, 4};  // one sample per pixel pair
    // NV12 interleaves both chroma values in one two-byte sample, while I420 gives each its own
    // plane. At 640 by 480 the NV12 chroma plane is 320 by 240 samples, 640 bytes a row.
    case HZXCameraPixelFormat::NV12: return plane == 0 ? PlaneShape{width, height, 1} : PlaneShape{halfW, halfH, 2};
    case HZXCameraPixelFormat::I420: return plane == 0 ? PlaneShape{width, height, 1} : PlaneShape{halfW, halfH, 1};
    case HZXCameraPixelFormat::Unknown: break;
  }
  return {};
}

std::optional<std::string> HZXCameraFrame::problem() const {
  if (format == HZXCameraPixelFormat::Unknown) return "its pixel format is not one Vexel reads";
  // Must come before the plane loop: with a height of 0, the conversion of height - 1 to size_t
  // there would wrap to a huge number.
  if (width <= 0 || height <= 0) {
    return "its size " + std::to_string(width) + "x" + std::to_string(height) + " is empty";
  }
  if (width > kMaximumSide || height > kMaximumSide) {
    return "its size " + std::to_string(width) + "x" + std::to_string(height) + " is beyond " +
           std::to_string(kMaximumSide) + " pixels a side";
  }
  if (planeCount != planesOf(format)) {
    return std::string("it has ") + std::to_string(planeCount) + " planes where " + hzxCameraPixelFormatName(format) +
           " has " + std::to_string(planesOf(format));
  }
  for (int i = 0; i < planeCount; ++i) {
    const HZXCameraFramePlane& plane = planes[size_t(i)];
    const PlaneShape shape = planeShape(i);
    const size_t rowBytes = size_t(shape.width) * size_t(shape.bytesPerSample);
    const std::string which = "plane " + std::to_string(i);
    if (!plane.data) return which + " has no data";
    if (plane.bytesPerRow < rowBytes) {
      return which + " has rows of " + std::to_string(plane.bytesPerRow) + " bytes, shorter than its width";
    }
    // At 640 RGBA pixels, rows of 2562 bytes pass the width test but are no multiple of 4. The
    // divisor cannot be zero, since Unknown was refused at the top.
    if (plane.bytesPerRow % size_t(shape.bytesPerSample) != 0) {
      return which + " has rows of " + std::to_string(plane.bytesPerRow) + " bytes, not whole pixels";
    }
    // The last row needs no padding: a 640 by 480 plane of one-byte samples with 704-byte rows
    // needs 704 * 479 + 640 = 337856 bytes, not 337920.
    const size_t needed = plane.bytesPerRow * size_t(shape.height - 1) + rowBytes;
    if (plane.mappedBytes < needed) {
      return which + " holds " + std::to_string(plane.mappedBytes) + " bytes, fewer than its stated size needs (" +
             std::to_string(needed) + ")";
    }
  }
  return std::nullopt;
}
