/*
 * Supplies the shaders for drawing a plain colour and the matching vertex layout. Positions are in
 * clip space and reach GL unchanged, and the colour comes from a uniform, not from the vertices.
 * As in the image mode, setup() must succeed before the attributes are described.
 */
#include "engine/render/canvas/FillModeSolid.h"

#include "engine/render/canvas/GLConstants.h"

namespace dorvu_gl3::fill_mode::modes::solid {

namespace {
constexpr const char* kVertex = R"(#version 150
in vec2 in_Position;
void main() {
  gl_Position = vec4(in_Position.x, in_Position.y, 0.0, 1.0);
}
)";

// GL keeps uniform values per program, and sprites share this one, so solidColor holds the last
// value set until it is changed.
constexpr const char* kFragment = R"(#version 150 core
uniform vec4 solidColor;
out vec4 outColor;
void main() {
  outColor = solidColor;
}
)";
}  // namespace

const char* FillModeSolid::vertex_source() const { return kVertex; }
const char* FillModeSolid::fragment_source() const { return kFragment; }

void FillModeSolid::setup_vertex_attribs() {
  const uint32_t position = attribute("in_Position", "Solid Draw Mode Shaders do not contain and use in_Position attribute");
  auto gl = inner_->gl->borrow();
  gl->EnableVertexAttribArray(position);
  // Two 4-byte floats per vertex, tightly packed, give the stride of 8.
  gl->VertexAttribPointer(position, 2, gl::kFloat, 0, 8, reinterpret_cast<const void*>(0));
}

}  // namespace dorvu_gl3::fill_mode::modes::solid
