/*
 * Each setter compares its argument with the record, returns if they agree, and otherwise updates
 * the record before calling GL. Later calls rely on that record alone, so it has to be dropped
 * whenever GL's state moves by another route.
 */
#include "platform/kestrix/KXGLState.h"

#include <QOpenGLFunctions_3_3_Core>

void KXGLState::setActiveTexture(KXGLenum unit) {
  if (activeUnit_ == unit) return;
  activeUnit_ = unit;
  gl_->glActiveTexture(unit);
}

void KXGLState::bindRectangleTexture(int unit, KXGLuint texture) {
  if (unit < 0 || unit >= kUnits) return;
  if (textures_[unit] == texture) return;
  textures_[unit] = texture;
  // glBindTexture acts on the active unit, so the unit is selected first; binding on unit 3 leaves
  // GL_TEXTURE0 + 3 active.
  setActiveTexture(GL_TEXTURE0 + unit);
  gl_->glBindTexture(GL_TEXTURE_RECTANGLE, texture);
}

void KXGLState::bindSampler(int unit, KXGLuint sampler) {
  if (unit < 0 || unit >= kUnits) return;
  if (samplers_[unit] == sampler) return;
  samplers_[unit] = sampler;
  gl_->glBindSampler(unit, sampler);
}

void KXGLState::useProgram(KXGLuint program) {
  if (program_ == program) return;
  program_ = program;
  gl_->glUseProgram(program);
}

void KXGLState::bindDrawFramebuffer(KXGLuint framebuffer) {
  if (framebuffer_ == framebuffer) return;
  framebuffer_ = framebuffer;
  gl_->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
}

void KXGLState::setViewport(KXSize size) {
  if (viewport_ == size) return;
  viewport_ = size;
  gl_->glViewport(0, 0, size.width, size.height);
}

void KXGLState::bindVertexArray(KXGLuint vertexArray) {
  if (vertexArray_ == vertexArray) return;
  vertexArray_ = vertexArray;
  gl_->glBindVertexArray(vertexArray);
}

void KXGLState::invalidate() {
  activeUnit_ = kUnknown;
  textures_.fill(kUnknown);
  samplers_.fill(kUnknown);
  program_ = kUnknown;
  framebuffer_ = kUnknown;
  vertexArray_ = kUnknown;
  // No real size is -1 by -1, so the next setViewport differs from it and reaches GL.
  viewport_ = KXSize{-1, -1};
}

void KXGLState::forgetTexture(KXGLuint texture) {
  for (auto& bound : textures_) {
    if (bound == texture) bound = kUnknown;
  }
}
