/*
 * Works out the byte layout of one raw frame: make() places the planes one after another in a
 * single block, and each plane's offset is the total size so far. A format's planes must therefore
 * be added in memory order. No memory is allocated and no state is kept between calls.
 */
#include "platform/pipewire/PWVideoLayout.h"

namespace {

size_t roundUp4(size_t n) { return (n + 3) & ~size_t(3); }

}  // namespace

PWVideoLayout PWVideoLayout::make(PWPixelFormat format, int width, int height, size_t extraRowBytes) {
  PWVideoLayout layout;
  layout.format = format;
  layout.width = width;
  layout.height = height;
  if (width <= 0 || height <= 0) return layout;
  const size_t w = size_t(width);
  const size_t h = size_t(height);
  // Halves round up so that an odd last column or row keeps its chroma. For NV12 at 5x3, halfW is
  // 3 and halfH is 2: luma takes 8 x 3 = 24 bytes, chroma starts at offset 24 with 2 rows of 8,
  // and the frame is 40 bytes.
  const size_t halfW = (w + 1) / 2;
  const size_t halfH = (h + 1) / 2;
  auto plane = [&](int index, size_t rowBytes, size_t samples, size_t rows) {
    Plane& p = layout.planes[size_t(index)];
    p.offset = layout.size;
    p.bytesPerRow = rowBytes;
    p.width = int(samples);
    p.height = int(rows);
    layout.size += rowBytes * rows;
  };
  switch (format) {
    case PWPixelFormat::RGBA:
    case PWPixelFormat::BGRA:
    case PWPixelFormat::RGBx:
    case PWPixelFormat::BGRx:
      layout.planeCount = 1;
      plane(0, w * 4 + extraRowBytes, w, h);
      break;
    case PWPixelFormat::YUY2:
      layout.planeCount = 1;
      plane(0, roundUp4(halfW * 4) + extraRowBytes, halfW, h);
      break;
    case PWPixelFormat::NV12:
      layout.planeCount = 2;
      plane(0, roundUp4(w), w, h);
      plane(1, roundUp4(halfW * 2), halfW, halfH);
      break;
    case PWPixelFormat::I420:
      layout.planeCount = 3;
      plane(0, roundUp4(w), w, h);
      plane(1, roundUp4(halfW), halfW, halfH);
      plane(2, roundUp4(halfW), halfW, halfH);
      break;
  }
  return layout;
}

const char* pwPixelFormatName(PWPixelFormat format) {
  switch (format) {
    case PWPixelFormat::RGBA: return "RGBA";
    case PWPixelFormat::BGRA: return "BGRA";
    case PWPixelFormat::RGBx: return "RGBx";
    case PWPixelFormat::BGRx: return "BGRx";
    case PWPixelFormat::NV12: return "NV12";
    case PWPixelFormat::YUY2: return "YUY2";
    case PWPixelFormat::I420: return "I420";
  }
  return "?";
}
