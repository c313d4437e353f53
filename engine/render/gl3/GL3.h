// qrvn_gl3_core::GL3: the OpenGL calls of the drawing stack behind one interface, so the state
// cache and the program layer can run over the real entry points (GL3Real) or a counting fake in
// tests. Method names are the GL names without the "gl" prefix. One GL context's thread only.
#pragma once

#include "engine/render/gl3/hzx_opengl_table.h"

namespace qrvn_gl3_core {

using namespace hzx_opengl;  // the GL scalar types

class GL3 {
 public:
  virtual ~GL3() = default;
#define QRVN_GL3_DECLARE(name, ret, params, args) virtual ret name params = 0;
  HZX_GL_FUNCTIONS(QRVN_GL3_DECLARE)
#undef QRVN_GL3_DECLARE
};

}  // namespace qrvn_gl3_core
