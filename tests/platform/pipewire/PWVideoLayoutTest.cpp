// Frame layouts of the PipeWire video source: the planes, row lengths and sizes each pixel format
// has, laid out the way GStreamer readers expect (rows rounded up to 4 bytes).
#include "platform/pipewire/PWVideoLayout.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
  PWPixelFormat format;
  int width, height;
  size_t extra;
  int planes;
  size_t rowBytes[3];
  size_t size;
};

TEST(PWVideoLayout, planesRowsAndSizesPerFormat) {
  const LayoutCase cases[] = {
      {PWPixelFormat::BGRA, 64, 48, 0, 1, {256, 0, 0}, 256 * 48},
      {PWPixelFormat::RGBx, 61, 2, 12, 1, {256, 0, 0}, 512},
      {PWPixelFormat::YUY2, 50, 20, 0, 1, {100, 0, 0}, 2000},
      {PWPixelFormat::YUY2, 51, 2, 0, 1, {104, 0, 0}, 208},  // an odd width keeps its last pixel pair
      {PWPixelFormat::NV12, 102, 30, 0, 2, {104, 104, 0}, 104 * 30 + 104 * 15},
      {PWPixelFormat::I420, 102, 30, 0, 3, {104, 52, 52}, 104 * 30 + 2 * 52 * 15},
      {PWPixelFormat::I420, 5, 3, 0, 3, {8, 4, 4}, 8 * 3 + 2 * 4 * 2},
  };
  for (const auto& c : cases) {
    const PWVideoLayout layout = PWVideoLayout::make(c.format, c.width, c.height, c.extra);
    const std::string what = std::string(pwPixelFormatName(c.format)) + " " + std::to_string(c.width);
    ASSERT_EQ(layout.planeCount, c.planes) << what;
    for (int i = 0; i < c.planes; ++i) EXPECT_EQ(layout.planes[size_t(i)].bytesPerRow, c.rowBytes[i]) << what;
    EXPECT_EQ(layout.size, c.size) << what;
    for (int i = 1; i < c.planes; ++i) {
      const auto& before = layout.planes[size_t(i - 1)];
      EXPECT_EQ(layout.planes[size_t(i)].offset, before.offset + before.bytesPerRow * size_t(before.height)) << what;
    }
  }
  EXPECT_FALSE(PWVideoLayout::make(PWPixelFormat::BGRA, 0, 10).isValid());
  EXPECT_FALSE(PWVideoLayout::make(PWPixelFormat::NV12, 10, -1).isValid());
}

}  // namespace
