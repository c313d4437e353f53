// The entry-point table behind hzx_opengl_init (internal to engine/render/gl3).
#pragma once

#include <cstddef>
#include <cstdint>

namespace hzx_opengl {

using GLenum = unsigned int;
using GLuint = unsigned int;
using GLint = int;
using GLsizei = int;
using GLboolean = unsigned char;
using GLfloat = float;
using GLchar = char;
using GLbitfield = unsigned int;
using GLsizeiptr = std::ptrdiff_t;
using GLintptr = std::ptrdiff_t;

// X(name, return type, parameter list, argument list)
#define HZX_GL_FUNCTIONS(X)                                                                                   \
  X(CreateShader, GLuint, (GLenum type), (type))                                                            \
  X(ShaderSource, void, (GLuint s, GLsizei n, const GLchar* const* src, const GLint* len), (s, n, src, len)) \
  X(CompileShader, void, (GLuint s), (s))                                                                   \
  X(GetShaderiv, void, (GLuint s, GLenum p, GLint* v), (s, p, v))                                           \
  X(GetShaderInfoLog, void, (GLuint s, GLsizei max, GLsizei* len, GLchar* log), (s, max, len, log))        \
  X(DeleteShader, void, (GLuint s), (s))                                                                    \
  X(CreateProgram, GLuint, (), ())                                                                          \
  X(AttachShader, void, (GLuint p, GLuint s), (p, s))                                                       \
  X(BindFragDataLocation, void, (GLuint p, GLuint color, const GLchar* name), (p, color, name))             \
  X(LinkProgram, void, (GLuint p), (p))                                                                     \
  X(GetProgramiv, void, (GLuint p, GLenum n, GLint* v), (p, n, v))                                          \
  X(GetProgramInfoLog, void, (GLuint p, GLsizei max, GLsizei* len, GLchar* log), (p, max, len, log))       \
  X(GetFragDataLocation, GLint, (GLuint p, const GLchar* name), (p, name))                                  \
  X(DeleteProgram, void, (GLuint p), (p))                                                                   \
  X(UseProgram, void, (GLuint p), (p))                                                                      \
  X(GetAttribLocation, GLint, (GLuint p, const GLchar* name), (p, name))                                    \
  X(GetUniformLocation, GLint, (GLuint p, const GLchar* name), (p, name))                                   \
  X(Uniform1i, void, (GLint l, GLint v), (l, v))                                                            \
  X(Uniform1f, void, (GLint l, GLfloat v), (l, v))                                                          \
  X(Uniform2f, void, (GLint l, GLfloat x, GLfloat y), (l, x, y))                                            \
  X(Uniform4f, void, (GLint l, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (l, x, y, z, w))                \
  X(UniformMatrix3fv, void, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v))              \
  X(UniformMatrix4fv, void, (GLint l, GLsizei n, GLboolean t, const GLfloat* v), (l, n, t, v))              \
  X(GetError, GLenum, (), ())                                                                               \
  X(ActiveTexture, void, (GLenum unit), (unit))                                                             \
  X(BindTexture, void, (GLenum target, GLuint t), (target, t))                                              \
  X(GenTextures, void, (GLsizei n, GLuint* t), (n, t))                                                      \
  X(DeleteTextures, void, (GLsizei n, const GLuint* t), (n, t))                                             \
  X(TexImage2D, void,                                                                                       \
    (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,         \
     GLenum type, const void* data),                                                                        \
    (target, level, internal, w, h, border, format, type, data))                                            \
  X(TexParameteri, void, (GLenum target, GLenum p, GLint v), (target, p, v))                                \
  X(GenVertexArrays, void, (GLsizei n, GLuint* a), (n, a))                                                  \
  X(DeleteVertexArrays, void, (GLsizei n, const GLuint* a), (n, a))                                         \
  X(BindVertexArray, void, (GLuint a), (a))                                                                 \
  X(GenBuffers, void, (GLsizei n, GLuint* b), (n, b))                                                       \
  X(DeleteBuffers, void, (GLsizei n, const GLuint* b), (n, b))                                              \
  X(BindBuffer, void, (GLenum target, GLuint b), (target, b))                                               \
  X(BufferData, void, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),                     \
    (target, size, data, usage))                                                                            \
  X(BufferSubData, void, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),               \
    (target, offset, size, data))                                                                           \
  X(VertexAttribPointer, void,                                                                              \
    (GLuint i, GLint size, GLenum type, GLboolean norm, GLsizei stride, const void* p),                     \
    (i, size, type, norm, stride, p))                                                                       \
  X(EnableVertexAttribArray, void, (GLuint i), (i))                                                         \
  X(DrawArrays, void, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                      \
  X(DrawElements, void, (GLenum mode, GLsizei count, GLenum type, const void* idx), (mode, count, type, idx)) \
  X(Enable, void, (GLenum cap), (cap))                                                                      \
  X(Disable, void, (GLenum cap), (cap))                                                                     \
  X(BlendFunc, void, (GLenum s, GLenum d), (s, d))                                                          \
  X(Viewport, void, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                                 \
  X(Scissor, void, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                                  \
  X(ClearColor, void, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                           \
  X(Clear, void, (GLbitfield mask), (mask))                                                                 \
  X(BindFramebuffer, void, (GLenum target, GLuint f), (target, f))                                          \
  X(Flush, void, (), ())

// One function pointer per row of HZX_GL_FUNCTIONS, with the row's return and parameter types. The
// same rows drive hzx_opengl_init_with_lookup, which assigns each member by name, so a new entry
// point needs one new row and no other edit here or in the loader. The loader casts an untyped
// address to the member's type, so the compiler cannot notice a row that differs from GL's own
// prototype; the types have to be right in the row. A member stays null until a load finds its
// function, and calling a null pointer is undefined, so a caller has to test it first.
struct Table {
// Turns a row into a member declaration: name is the member, ret and params form the pointer type.
// args goes unused here, but each row passes four arguments, so the macro has to accept four.
// Parameter lists are wrapped in parentheses, which keeps their commas from splitting them: the
// three parameters of Uniform2f arrive as one argument. Some rows, such as BindFragDataLocation,
// call one of their own parameters name; that text is inserted as it stands and is not replaced by
// the member's name. The semicolon belongs to the macro because nothing separates the rows.
#define HZX_GL_POINTER(name, ret, params, args) ret(*name) params = nullptr;
  // Expands the list into the members. The row for CreateShader becomes GLuint(*CreateShader)
  // (GLenum type) = nullptr; and the row for Flush, whose parameter list is empty, becomes
  // void(*Flush) () = nullptr; which in C++ takes no arguments. The members follow the order of
  // the rows, and two rows with the same name would not compile. The null initialisers give a
  // fresh Table a defined state before any load, so an entry can be tested at that point too. The
  // macro is undefined straight after, which keeps it out of the files that include this header.
  HZX_GL_FUNCTIONS(HZX_GL_POINTER)
#undef HZX_GL_POINTER
};

// The process-wide table; filled by hzx_opengl_init before any thread uses it.
Table& table();

}  // namespace hzx_opengl
