// Where a new view tree gets its GL calls from: the process-wide entry points (GL3Real) unless a
// test put a maker of fakes in place. Set before trees are made; not thread-safe.
#pragma once

#include <functional>
#include <memory>

#include "engine/render/gl3/GL3.h"

namespace hzx_ui {

using GLMaker = std::function<std::shared_ptr<qrvn_gl3_core::GL3>()>;

std::shared_ptr<qrvn_gl3_core::GL3> make_tree_gl();
// An empty maker puts the real entry points back.
void set_tree_gl_maker(GLMaker maker);

}  // namespace hzx_ui
