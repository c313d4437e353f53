// dorvu_gl3::sprite::kind::kinds::common::SpriteAssets: the vertex array and vertex buffer of one
// sprite kind, with the byte size last given to the buffer and its usage. Releasing the assets
// deletes both GL objects (the backend's context must be current). GL thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/gl3/GL3Stateful.h"

namespace dorvu_gl3::sprite::kind::kinds::common {

enum class UsageFrequency : uint8_t { Static = 0, Dynamic = 1, Stream = 2 };
enum class UsageNature : uint8_t { Draw = 0, Read = 1, Copy = 2 };

class SpriteAssets {
 public:
  SpriteAssets(std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> gl, uint32_t vertexArray, uint32_t buffer);
  ~SpriteAssets();
  SpriteAssets(const SpriteAssets&) = delete;
  SpriteAssets& operator=(const SpriteAssets&) = delete;

  // Binds the vertex array (through the state cache) and the buffer to GL_ARRAY_BUFFER.
  void bind();
  // Re-specifies the whole buffer with these floats.
  void set_data(const float* data, std::size_t count);
  void draw_strip();

  uint32_t vertex_array() const { return vertexArray_; }
  uint32_t buffer() const { return buffer_; }
  std::size_t byte_size() const { return byteSize_; }
  const std::shared_ptr<qrvn_gl3_stateful::GL3Stateful>& gl() const { return gl_; }

 private:
  uint32_t usage() const;

  std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> gl_;
  uint32_t vertexArray_;
  std::size_t byteSize_ = 0;
  uint32_t buffer_;
  UsageFrequency frequency_ = UsageFrequency::Dynamic;
  UsageNature nature_ = UsageNature::Draw;
};

}  // namespace dorvu_gl3::sprite::kind::kinds::common
