// The memory layout of one raw video frame: the planes of a pixel format, each plane's bytes per
// row and its offset in a single block, laid out the way GStreamer lays raw video out (each row
// rounded up to 4 bytes, chroma planes after the luma plane), with optional extra bytes per row
// for single-plane formats. Plain values; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

enum class PWPixelFormat : uint8_t { RGBA, BGRA, RGBx, BGRx, NV12, YUY2, I420 };

struct PWVideoLayout {
  struct Plane {
    size_t offset = 0;       // from the start of the frame's block
    size_t bytesPerRow = 0;  // the row length in memory, padding included
    int width = 0;           // in samples of this plane (a YUY2 sample is one pixel pair)
    int height = 0;          // rows
  };

  PWPixelFormat format = PWPixelFormat::RGBA;
  int width = 0;
  int height = 0;
  int planeCount = 0;
  std::array<Plane, 3> planes{};
  size_t size = 0;  // bytes of the whole frame

  // Invalid (planeCount 0) for a zero or negative size. `extraRowBytes` pads the rows of
  // single-plane formats (a multiple of 4 keeps GStreamer's row rounding).
  static PWVideoLayout make(PWPixelFormat format, int width, int height, size_t extraRowBytes = 0);
  bool isValid() const { return planeCount > 0; }
};

// GStreamer's and PipeWire's name of the format ("RGBA", "NV12", "YUY2", ...).
const char* pwPixelFormatName(PWPixelFormat format);
