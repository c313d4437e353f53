// The test camera's picture: a known pattern that moves one step per frame, written in every pixel
// format the test source offers (YUV with the BT.601 limited-range matrix, chroma averaged over
// each 2x2 or 2x1 block), and the colour a reader should see at a pixel.
#pragma once

#include "platform/pipewire/PWVideoLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace test_pattern {

// Frames repeat after this many steps.
constexpr int kPeriod = 64;

inline int triangle(int v) {
  v = ((v % 512) + 512) % 512;
  return v < 256 ? v : 511 - v;
}

// sRGB-encoded 0..255 values of pixel (x, y), row 0 at the top, in frame `frame`.
inline std::array<int, 3> rgbAt(int x, int y, uint64_t frame) {
  const int f = int(frame % kPeriod);
  return {triangle(3 * x + 8 * f), triangle(3 * y + 40), triangle(2 * x + 2 * y + 100)};
}

inline uint8_t clampByte(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

inline std::array<double, 3> yuvOf(const std::array<int, 3>& c) {
  const double r = c[0], g = c[1], b = c[2];
  const double y = 16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0;
  const double u = 128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0;
  const double v = 128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0;
  return {y, u, v};
}

// Mean chroma of the pixels (x0..x0+w-1, y0..y0+h-1) inside the picture.
inline std::array<double, 2> chromaOf(int x0, int y0, int w, int h, int width, int height, uint64_t frame) {
  double u = 0, v = 0;
  int n = 0;
  for (int y = y0; y < std::min(y0 + h, height); ++y)
    for (int x = x0; x < std::min(x0 + w, width); ++x) {
      auto yuv = yuvOf(rgbAt(x, y, frame));
      u += yuv[1];
      v += yuv[2];
      ++n;
    }
  return {u / n, v / n};
}

inline void writeFrame(uint8_t* data, const PWVideoLayout& layout, uint64_t frame) {
  const int W = layout.width, H = layout.height;
  const auto& p0 = layout.planes[0];
  std::memset(data, 0xAB, layout.size);  // padding carries junk a reader must skip
  switch (layout.format) {
    case PWPixelFormat::RGBA:
    case PWPixelFormat::BGRA:
    case PWPixelFormat::RGBx:
    case PWPixelFormat::BGRx: {
      const bool bgr = layout.format == PWPixelFormat::BGRA || layout.format == PWPixelFormat::BGRx;
      const bool x = layout.format == PWPixelFormat::RGBx || layout.format == PWPixelFormat::BGRx;
      for (int row = 0; row < H; ++row) {
        uint8_t* out = data + p0.offset + p0.bytesPerRow * size_t(row);
        for (int col = 0; col < W; ++col) {
          auto c = rgbAt(col, row, frame);
          out[4 * col + 0] = uint8_t(bgr ? c[2] : c[0]);
          out[4 * col + 1] = uint8_t(c[1]);
          out[4 * col + 2] = uint8_t(bgr ? c[0] : c[2]);
          out[4 * col + 3] = x ? 0x00 : 0xFF;  // an x byte is junk, never alpha
        }
      }
      break;
    }
    case PWPixelFormat::YUY2:
      for (int row = 0; row < H; ++row) {
        uint8_t* out = data + p0.offset + p0.bytesPerRow * size_t(row);
        for (int pair = 0; pair < p0.width; ++pair) {
          const int x0 = 2 * pair;
          auto uv = chromaOf(x0, row, 2, 1, W, H, frame);
          out[4 * pair + 0] = clampByte(yuvOf(rgbAt(x0, row, frame))[0]);
          out[4 * pair + 1] = clampByte(uv[0]);
          out[4 * pair + 2] = clampByte(yuvOf(rgbAt(std::min(x0 + 1, W - 1), row, frame))[0]);
          out[4 * pair + 3] = clampByte(uv[1]);
        }
      }
      break;
    case PWPixelFormat::NV12:
    case PWPixelFormat::I420: {
      for (int row = 0; row < H; ++row) {
        uint8_t* out = data + p0.offset + p0.bytesPerRow * size_t(row);
        for (int col = 0; col < W; ++col) out[col] = clampByte(yuvOf(rgbAt(col, row, frame))[0]);
      }
      const auto& p1 = layout.planes[1];
      for (int row = 0; row < p1.height; ++row) {
        for (int col = 0; col < p1.width; ++col) {
          auto uv = chromaOf(2 * col, 2 * row, 2, 2, W, H, frame);
          if (layout.format == PWPixelFormat::NV12) {
            uint8_t* out = data + p1.offset + p1.bytesPerRow * size_t(row);
            out[2 * col] = clampByte(uv[0]);
            out[2 * col + 1] = clampByte(uv[1]);
          } else {
            const auto& p2 = layout.planes[2];
            data[p1.offset + p1.bytesPerRow * size_t(row) + size_t(col)] = clampByte(uv[0]);
            data[p2.offset + p2.bytesPerRow * size_t(row) + size_t(col)] = clampByte(uv[1]);
          }
        }
      }
      break;
    }
  }
}

}  // namespace test_pattern
