/*
 * Filters redundant GL state changes: a setter forwards its request only when the record shows a
 * change. The setters and the uniform check each take a Borrow themselves, so code that already
 * holds one must not call them, or the process aborts.
 */
#include "engine/render/gl3/GL3Stateful.h"

#include <cstdio>
#include <cstdlib>

namespace qrvn_gl3_stateful {

GL3Stateful::GL3Stateful(std::shared_ptr<qrvn_gl3_core::GL3> gl) : gl_(std::move(gl)) {}

GL3Stateful::Borrow::Borrow(GL3Stateful& owner) : owner_(owner) {
  if (owner_.borrowed_) {
    std::fputs("GL3Stateful is already borrowed: a GL call was made from inside another\n", stderr);
    std::abort();
  }
  owner_.borrowed_ = true;
}

GL3Stateful::Borrow::~Borrow() { owner_.borrowed_ = false; }

void GL3Stateful::UseProgram(uint32_t program) {
  Borrow b(*this);
  if (!state_.switch_program(program)) return;
  gl_->UseProgram(program);
}

void GL3Stateful::ActiveTexture(uint32_t unit) {
  Borrow b(*this);
  // An empty record matches nothing, so the first call reaches GL even for unit 0.
  if (state_.active_texture && *state_.active_texture == unit) return;
  state_.active_texture = unit;
  gl_->ActiveTexture(unit);
}

void GL3Stateful::BindVertexArray(uint32_t vertexArray) {
  Borrow b(*this);
  if (state_.bound_vertex_array && *state_.bound_vertex_array == vertexArray) return;
  state_.bound_vertex_array = vertexArray;
  gl_->BindVertexArray(vertexArray);
}

bool GL3Stateful::should_dedupe_uniform(int32_t location, const UniformValue& value) {
  Borrow b(*this);
  return state_.should_dedupe_uniform(location, value);
}

}  // namespace qrvn_gl3_stateful
