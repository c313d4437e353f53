/*
 * Owns the single entry-point table and fills it by name, by default through the current Qt
 * context. Without a current context, or with a null lookup, the entries are set to null,
 * replacing whatever was loaded before.
 */
#include "engine/render/gl3/hzx_opengl.h"

#include <cstdio>
#include <string>

#include <QOpenGLContext>

#include "engine/render/gl3/hzx_opengl_table.h"

namespace hzx_opengl {
Table& table() {
  static Table instance;
  return instance;
}
}  // namespace hzx_opengl

namespace {
void* lookupThroughQt(const char* name) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  if (!context) return nullptr;
  return reinterpret_cast<void*>(context->getProcAddress(name));
}
}  // namespace

void hzx_opengl_init_with_lookup(hzx_opengl_lookup lookup) {
  hzx_opengl::Table& t = hzx_opengl::table();
// Puts the gl prefix before each row's name: CreateShader is looked up as glCreateShader.
#define HZX_GL_LOAD(name, ret, params, args) \
  t.name = reinterpret_cast<ret(*) params>(lookup ? lookup("gl" #name) : nullptr);
  HZX_GL_FUNCTIONS(HZX_GL_LOAD)
#undef HZX_GL_LOAD
}

void hzx_opengl_init(void) {
  if (!QOpenGLContext::currentContext()) {
    std::fputs("hzx_opengl_init: no OpenGL context is current; no entry point was loaded\n", stdout);
    std::fflush(stdout);
  }
  hzx_opengl_init_with_lookup(&lookupThroughQt);
}
