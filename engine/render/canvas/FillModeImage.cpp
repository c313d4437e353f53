/*
 * Supplies the shaders for drawing images and describes their vertex layout to GL. The base class
 * compiles the two sources in setup(), after which setup_vertex_attribs() can look up the inputs
 * by name. The names in the shader text and in the lookups must therefore stay the same.
 */
#include "engine/render/canvas/FillModeImage.h"

#include "engine/render/canvas/GLConstants.h"

namespace dorvu_gl3::fill_mode::modes::image {

namespace {
// Positions pass through untransformed, so vertices must already be in clip space, where -1 to 1
// spans the viewport.
constexpr const char* kVertex = R"(#version 150
in vec2 in_Position;
in vec2 in_TexCoord;
out vec2 frag_TexCoord;
void main() {
  frag_TexCoord = in_TexCoord;
  gl_Position = vec4(in_Position.x, in_Position.y, 0.0, 1.0);
}
)";

// A rectangle sampler takes texel coordinates, not 0 to 1, so in_TexCoord carries pixels.
constexpr const char* kFragment = R"(#version 150 core
uniform sampler2DRect tex;
uniform bool use_alpha;
in vec2 frag_TexCoord;
out vec4 outColor;
void main() {
  vec4 color = texture(tex, frag_TexCoord);
  if (!use_alpha) color.a = 1.0;
  outColor = color;
}
)";
}  // namespace

const char* FillModeImage::vertex_source() const { return kVertex; }
const char* FillModeImage::fragment_source() const { return kFragment; }

void FillModeImage::setup_vertex_attribs() {
  // attribute() stops if setup has not succeeded, which is why inner_ can be dereferenced directly
  // below.
  const uint32_t position = attribute("in_Position", "Image Draw Mode Shaders do not contain and use in_Position attribute");
  const uint32_t texCoord = attribute("in_TexCoord", "Image Draw Mode Shaders do not contain and use in_TexCoord attribute");
  auto gl = inner_->gl->borrow();
  gl->EnableVertexAttribArray(position);
  // One vertex is four 4-byte floats, hence the stride of 16; s and t follow x and y, at byte 8.
  gl->VertexAttribPointer(position, 2, gl::kFloat, 0, 16, reinterpret_cast<const void*>(0));
  gl->EnableVertexAttribArray(texCoord);
  gl->VertexAttribPointer(texCoord, 2, gl::kFloat, 0, 16, reinterpret_cast<const void*>(8));
}

}  // namespace dorvu_gl3::fill_mode::modes::image
