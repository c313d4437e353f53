/*
 * Manages the life of one shader program. setup() builds it from the sources the subclass
 * supplies, and activation and attribute lookup then go through inner(), which stops the process
 * if no program is there.
 */
#include "engine/render/canvas/FillMode.h"

#include <string>

#include "engine/render/canvas/CanvasFatal.h"

namespace dorvu_gl3::fill_mode {

void FillMode::setup(const std::shared_ptr<qrvn_gl3_stateful::GL3Stateful>& gl) {
  auto program = qrvn_gl3::program::Program::build(gl, vertex_source(), fragment_source());
  // The old program goes even when the new build failed, so a failed second setup leaves the fill
  // mode not set up.
  inner_.reset();  // the previous program: 0 made current, its uniforms stale, deleted
  if (program) inner_.emplace(modes::common::FillModeCommonInner{gl, std::move(*program)});
}

void FillMode::activate() {
  auto& set_up = inner("activate()");
  set_up.gl->UseProgram(set_up.program.name());
}

modes::common::FillModeCommonInner& FillMode::inner(const char* operation) {
  // Calling activate() too early prints ".activate() called before .setup()".
  if (!inner_) dorvu::fatal(std::string(".") + operation + " called before .setup()");
  return *inner_;
}

uint32_t FillMode::attribute(const std::string& name, const char* message) {
  auto location = inner("setup_vertex_attribs()").program.get_attrib_location(name);
  // The test is for a missing result, so location 0 is accepted.
  if (!location) dorvu::fatal(message);
  return *location;
}

}  // namespace dorvu_gl3::fill_mode
