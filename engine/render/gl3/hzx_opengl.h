// The process-wide table of OpenGL 3.3 core entry points used by the drawing stack (views, canvas),
// filled once at start-up by hzx_opengl_init before any view is built. Calling an entry point that
// did not load stops the process (through qrvn_gl3_core::real::GL3Real).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef void* (*hzx_opengl_lookup)(const char* name);

// Fills the table through the current Qt OpenGL context's resolver (the render context must be
// current on the calling thread).
void hzx_opengl_init(void);
// Fills the table through `lookup`, which answers null for names it lacks.
void hzx_opengl_init_with_lookup(hzx_opengl_lookup lookup);

#ifdef __cplusplus
}
#endif
