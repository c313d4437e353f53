// A linked GL program of the layer: the full-screen vertex stage and one generated fragment stage,
// with uniform locations looked up once per name and float/int writes skipped when the value is
// already set. Used on the render thread with the context current; built there (build) or on the
// program builder's thread in a context sharing with it and handed over finished (adopt). A program
// whose compile or link failed is kept as invalid (so it is not rebuilt and logged every frame);
// filters using it draw nothing.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kestrix/KXTypes.h"

class QOpenGLFunctions_3_3_Core;
class KXGLState;

class KXProgram {
 public:
  // Compiles and links; on failure logs "<what>: <info log>" once and answers an invalid program.
  static std::unique_ptr<KXProgram> build(QOpenGLFunctions_3_3_Core& gl, const std::string& fragmentSource,
                                          const std::string& what);
  // A program linked elsewhere in a context sharing objects with this one (finished there), with the
  // locations of all its active uniforms; names not among them answer -1 without asking GL. Program 0
  // with `errorLog` is an invalid program.
  static std::unique_ptr<KXProgram> adopt(QOpenGLFunctions_3_3_Core& gl, KXGLuint program,
                                          std::unordered_map<std::string, KXGLint> locations, std::string errorLog);
  // Compiles and links on whatever context is current; 0 on failure, with the line to log in `failure`
  // ("<what>: ...") and the compile or link log in `errorLog`. Logs nothing.
  static KXGLuint compileAndLink(QOpenGLFunctions_3_3_Core& gl, const std::string& fragmentSource,
                                 const std::string& what, std::string& failure, std::string& errorLog);
  // The locations of every active uniform of `program` (an array also under its name without "[0]").
  static std::unordered_map<std::string, KXGLint> activeUniforms(QOpenGLFunctions_3_3_Core& gl, KXGLuint program);
  ~KXProgram();
  KXProgram(const KXProgram&) = delete;
  KXProgram& operator=(const KXProgram&) = delete;

  bool isValid() const { return program_ != 0; }
  KXGLuint name() const { return program_; }
  // The compile or link log of a failed build.
  const std::string& errorLog() const { return errorLog_; }

  // -1 when the program has no such active uniform (the compiler may drop unused ones).
  KXGLint uniformLocation(const std::string& name);

  // Writes reach GL only when the value differs from the last one written (the program must be in
  // use). A NaN is always written.
  void setFloat(KXGLint location, float value);
  void setVec2(KXGLint location, float x, float y);
  void setVec4(KXGLint location, const std::array<float, 4>& value);
  void setInt(KXGLint location, int value);

  static const char* vertexSource();

 private:
  explicit KXProgram(QOpenGLFunctions_3_3_Core& gl) : gl_(gl) {}
  bool same(KXGLint location, const std::array<float, 4>& value, uint8_t kind);

  QOpenGLFunctions_3_3_Core& gl_;
  KXGLuint program_ = 0;
  std::string errorLog_;
  std::unordered_map<std::string, KXGLint> locations_;
  bool locationsComplete_ = false;  // every active uniform is in locations_
  struct Cached {
    std::array<float, 4> value;
    uint8_t kind = 0;  // 0 nothing written yet
  };
  std::vector<Cached> cache_;
};
