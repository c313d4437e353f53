// A GL3 that records what the drawing stack asks of it, for tests without a GL context: call
// counts, the last data of each buffer, bindings, uniforms, viewports and draws. Names of vertex
// arrays, buffers, shaders and programs are handed out from counters; shaders compile and programs
// link; attribute and uniform lookups answer the names the canvas's programs declare.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/render/gl3/GL3.h"

namespace vexel_test {

using namespace qrvn_gl3_core;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// HZX_GL_FUNCTIONS expands the macro once per listed GL function, giving each an override that
// counts the call and returns ret(), which is zero for a number, null for a pointer and nothing
// for void.
class CountingGL3 : public GL3 {
 public:
  // Keyed by the function's name without the gl prefix. Looking up a function that was not called
  // gives 0, so tests can compare counts directly.
  std::map<std::string, int> calls;
#define VEXEL_COUNTING_DEFINE(name, ret, params, args) \
  ret name params override {                           \
    ++calls[#name];                                    \
    return ret();                                      \
  }
  HZX_GL_FUNCTIONS(VEXEL_COUNTING_DEFINE)
#undef VEXEL_COUNTING_DEFINE
};
#pragma GCC diagnostic pop

// Overrides the functions whose arguments or answers matter to the tests and leaves the rest to
// the counting base. An override here replaces the counting one, so it must raise the count
// itself. The status and location queries do not, and their counts stay 0.
class RecordingGL3 : public CountingGL3 {
 public:
  // The bindings as they stood at the moment of the draw, since later calls change them.
  struct Draw {
    GLuint program, vertexArray, texture;
    GLenum mode;
    GLsizei count;
  };
  // Shared by shaders, programs, vertex arrays and buffers, so a name is unique across those
  // kinds. It starts at 1 because 0 means no object in GL.
  GLuint nextName = 1;
  GLuint boundBuffer = 0, currentProgram = 0, boundTexture = 0, boundVertexArray = 0;
  std::map<GLuint, std::vector<float>> bufferData;  // by buffer name
  std::map<GLuint, int> bufferWrites;
  std::vector<std::vector<GLint>> viewports;
  std::vector<Draw> draws;
  std::vector<std::vector<float>> uniform4f;
  // A test may erase an entry to act out a shader that lacks the name. The lookup then answers -1,
  // as GL does.
  std::map<std::string, GLint> attributes = {{"in_Position", 0}, {"in_TexCoord", 1}};
  std::map<std::string, GLint> uniforms = {{"tex", 2}, {"use_alpha", 3}, {"solidColor", 4}};
  std::vector<GLuint> deletedVertexArrays, deletedBuffers;

  GLuint CreateShader(GLenum) override { ++calls["CreateShader"]; return nextName++; }
  // Whatever is queried, the answer is 1, which reads as GL_TRUE for the compile status.
  void GetShaderiv(GLuint, GLenum, GLint* v) override { *v = 1; }
  GLuint CreateProgram() override { ++calls["CreateProgram"]; return nextName++; }
  void GetProgramiv(GLuint, GLenum, GLint* v) override { *v = 1; }
  GLint GetAttribLocation(GLuint, const GLchar* name) override {
    auto it = attributes.find(name);
    return it == attributes.end() ? -1 : it->second;
  }
  GLint GetUniformLocation(GLuint, const GLchar* name) override {
    auto it = uniforms.find(name);
    return it == uniforms.end() ? -1 : it->second;
  }
  void UseProgram(GLuint p) override { ++calls["UseProgram"]; currentProgram = p; }
  // Writes a single name whatever count is asked for, so it suits callers that generate one at a
  // time.
  void GenVertexArrays(GLsizei, GLuint* a) override { ++calls["GenVertexArrays"]; *a = nextName++; }
  void GenBuffers(GLsizei, GLuint* b) override { ++calls["GenBuffers"]; *b = nextName++; }
  void DeleteVertexArrays(GLsizei, const GLuint* a) override { ++calls["DeleteVertexArrays"]; deletedVertexArrays.push_back(*a); }
  void DeleteBuffers(GLsizei, const GLuint* b) override { ++calls["DeleteBuffers"]; deletedBuffers.push_back(*b); }
  void BindBuffer(GLenum, GLuint b) override { ++calls["BindBuffer"]; boundBuffer = b; }
  void BindVertexArray(GLuint a) override { ++calls["BindVertexArray"]; boundVertexArray = a; }
  void BindTexture(GLenum, GLuint t) override { ++calls["BindTexture"]; boundTexture = t; }
  // Files the data under the buffer bound last, so BindBuffer must come first. The bytes are taken
  // as four-byte floats: 32 bytes become 8 floats. New data replaces the old.
  void BufferData(GLenum, GLsizeiptr size, const void* data, GLenum) override {
    ++calls["BufferData"];
    const float* f = static_cast<const float*>(data);
    bufferData[boundBuffer].assign(f, f + size / 4);
    ++bufferWrites[boundBuffer];
  }
  void Viewport(GLint x, GLint y, GLsizei w, GLsizei h) override {
    ++calls["Viewport"];
    viewports.push_back({x, y, w, h});
  }
  void Uniform4f(GLint, GLfloat r, GLfloat g, GLfloat b, GLfloat a) override {
    ++calls["Uniform4f"];
    uniform4f.push_back({r, g, b, a});
  }
  void DrawArrays(GLenum mode, GLint, GLsizei count) override {
    ++calls["DrawArrays"];
    draws.push_back({currentProgram, boundVertexArray, boundTexture, mode, count});
  }
};

}  // namespace vexel_test
