/*
 * Expands the GL function list into one GL3Real method per entry, each forwarding its arguments to
 * the loaded table.
 */
#include "engine/render/gl3/GL3Real.h"

#include <cstdio>
#include <cstdlib>

namespace qrvn_gl3_core::real {

namespace {
[[noreturn]] void missingEntryPoint(const char* name) {
  std::fprintf(stderr, "OpenGL entry point %s was not loaded (call hzx_opengl_init with a context current)\n",
               name);
  std::abort();
}
}  // namespace

// The table is read at every call, so an object made before loading works afterwards.
#define QRVN_GL3_REAL_DEFINE(name, ret, params, args)      \
  ret GL3Real::name params {                               \
    auto fn = hzx_opengl::table().name;                    \
    if (!fn) missingEntryPoint("gl" #name);                \
    return fn args;                                        \
  }
HZX_GL_FUNCTIONS(QRVN_GL3_REAL_DEFINE)
#undef QRVN_GL3_REAL_DEFINE

}  // namespace qrvn_gl3_core::real
