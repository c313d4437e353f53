// qrvn_gl3_core::real::GL3Real: GL3 over the process-wide entry points of hzx_opengl_init. Calling
// an entry point that did not load stops the process with its name.
#pragma once

#include "engine/render/gl3/GL3.h"

namespace qrvn_gl3_core::real {

class GL3Real : public GL3 {
 public:
#define QRVN_GL3_REAL_DECLARE(name, ret, params, args) ret name params override;
  HZX_GL_FUNCTIONS(QRVN_GL3_REAL_DECLARE)
#undef QRVN_GL3_REAL_DECLARE
};

}  // namespace qrvn_gl3_core::real
