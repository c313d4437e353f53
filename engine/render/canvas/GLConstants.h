// The GL enumerants the canvas uses (values of the OpenGL 3.2 core headers).
#pragma once

#include <cstdint>

namespace dorvu_gl3::gl {

constexpr uint32_t kNoError = 0;
constexpr uint32_t kArrayBuffer = 0x8892;
constexpr uint32_t kFloat = 0x1406;
constexpr uint32_t kTriangleStrip = 0x0005;
constexpr uint32_t kTexture0 = 0x84C0;
constexpr uint32_t kTextureRectangle = 0x84F5;
// Buffer usages by frequency (stream, static, dynamic) and nature (draw, read, copy).
constexpr uint32_t kStreamDraw = 0x88E0;
constexpr uint32_t kStaticDraw = 0x88E4;
constexpr uint32_t kDynamicDraw = 0x88E8;

}  // namespace dorvu_gl3::gl
