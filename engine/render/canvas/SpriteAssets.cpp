#include "engine/render/canvas/SpriteAssets.h"

#include "engine/render/canvas/GLConstants.h"

namespace dorvu_gl3::sprite::kind::kinds::common {

SpriteAssets::SpriteAssets(std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> gl, uint32_t vertexArray, uint32_t buffer)
    : gl_(std::move(gl)), vertexArray_(vertexArray), buffer_(buffer) {}

SpriteAssets::~SpriteAssets() {
  // A deleted vertex array that the cache still records as bound would let the next binding of a
  // new array with the same name be skipped: unbind it through the cache first.
  const auto& bound = gl_->state().bound_vertex_array;
  if (bound && *bound == vertexArray_) gl_->BindVertexArray(0);
  auto gl = gl_->borrow();
  gl->DeleteVertexArrays(1, &vertexArray_);
  gl->DeleteBuffers(1, &buffer_);
}

uint32_t SpriteAssets::usage() const {
  // GL's usages step by one per nature inside each frequency: STREAM_DRAW, STREAM_READ, STREAM_COPY, ...
  const uint32_t base = frequency_ == UsageFrequency::Static    ? gl::kStaticDraw
                        : frequency_ == UsageFrequency::Dynamic ? gl::kDynamicDraw
                                                                : gl::kStreamDraw;
  return base + uint32_t(nature_);
}

void SpriteAssets::bind() {
  gl_->BindVertexArray(vertexArray_);
  gl_->borrow()->BindBuffer(gl::kArrayBuffer, buffer_);
}

void SpriteAssets::set_data(const float* data, std::size_t count) {
  auto gl = gl_->borrow();
  gl->BindBuffer(gl::kArrayBuffer, buffer_);
  gl->BufferData(gl::kArrayBuffer, std::ptrdiff_t(count * 4), data, usage());
  byteSize_ = count * 4;
}

void SpriteAssets::draw_strip() {
  gl_->BindVertexArray(vertexArray_);
  gl_->borrow()->DrawArrays(gl::kTriangleStrip, 0, 4);
}

}  // namespace dorvu_gl3::sprite::kind::kinds::common
