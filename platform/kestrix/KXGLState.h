// Cached GL state of one Kestrix context: the active texture unit, the textures and samplers bound
// per unit, the program, the draw framebuffer, the viewport and the vertex array. A call reaches GL
// only when it changes what is recorded. Owned by KXContext; used only on the thread that has the
// context current. Code that changes these states behind the layer's back runs inside
// KXContext::executeOpenGL, which forgets the record afterwards.
#pragma once

#include <array>

#include "platform/kestrix/KXTypes.h"

class QOpenGLFunctions_3_3_Core;

class KXGLState {
 public:
  static constexpr int kUnits = 32;
  static constexpr KXGLuint kUnknown = 0xffffffffu;

  explicit KXGLState(QOpenGLFunctions_3_3_Core* gl) : gl_(gl) { invalidate(); }

  // `unit` is GL_TEXTURE0 + n.
  void setActiveTexture(KXGLenum unit);
  // Binds a rectangle texture on texture unit `unit` (0-based).
  void bindRectangleTexture(int unit, KXGLuint texture);
  void bindSampler(int unit, KXGLuint sampler);
  void useProgram(KXGLuint program);
  // The program in use, kUnknown when the record was dropped.
  KXGLuint program() const { return program_; }
  void bindDrawFramebuffer(KXGLuint framebuffer);
  void setViewport(KXSize size);
  void bindVertexArray(KXGLuint vertexArray);

  // Forgets everything recorded, so the next call of each kind reaches GL.
  void invalidate();
  // Forgets a texture that is being deleted, so a new texture with its name is bound again.
  void forgetTexture(KXGLuint texture);

 private:
  QOpenGLFunctions_3_3_Core* gl_;
  KXGLenum activeUnit_ = kUnknown;
  std::array<KXGLuint, kUnits> textures_{};
  std::array<KXGLuint, kUnits> samplers_{};
  KXGLuint program_ = kUnknown;
  KXGLuint framebuffer_ = kUnknown;
  KXGLuint vertexArray_ = kUnknown;
  KXSize viewport_{-1, -1};
};
