/*
 * Hands out a fresh GL3Real unless a maker is stored, in which case the maker's result is returned
 * as it is.
 */
#include "engine/render/views/ViewTreeGL.h"

#include "engine/render/gl3/GL3Real.h"

namespace hzx_ui {

namespace {
GLMaker& maker() {
  // Built on first call, so static initialisation order does not matter.
  static GLMaker instance;
  return instance;
}
}  // namespace

std::shared_ptr<qrvn_gl3_core::GL3> make_tree_gl() {
  if (maker()) return maker()();
  return std::make_shared<qrvn_gl3_core::real::GL3Real>();
}

void set_tree_gl_maker(GLMaker m) { maker() = std::move(m); }

}  // namespace hzx_ui
