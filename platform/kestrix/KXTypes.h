// Small value types of the Kestrix layer: sizes in pixels, pixel formats and GL names.
// Plain values; any thread.
#pragma once

#include <cstdint>

using KXGLuint = unsigned int;
using KXGLint = int;
using KXGLenum = unsigned int;

// A size in whole pixels. Textures and framebuffers are never fractional.
struct KXSize {
  int width = 0;
  int height = 0;

  bool isEmpty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const KXSize&, const KXSize&) = default;
};

// Formats of the textures the layer renders into. Intermediate images of a frame use the context's
// working format; images meant for the screen or the CPU use RGBA8.
enum class KXPixelFormat : uint8_t {
  RGBA8 = 0,    // 8 bits per channel, clamped to [0, 1]
  RGBA16F = 1,  // half floats; keeps linear-light shadows and values outside [0, 1]
  RGBA32F = 2,  // floats; the 1x1 pictures of constant colours
};
