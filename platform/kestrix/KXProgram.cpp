/*
 * Turns a fragment source into a GL program and remembers what GL has been told about it.
 * compileAndLink does the GL work and keeps nothing, so build can wrap its result directly, while
 * a builder thread can call it and pass the finished name to adopt. Either way the resulting
 * object owns the program and deletes it. The setters go through same, which records the value and
 * decides whether GL is called, so a uniform written around the setters leaves that record stale.
 */
#include "platform/kestrix/KXProgram.h"

#include <QOpenGLFunctions_3_3_Core>

#include "platform/kestrix/KXLog.h"

namespace {

// A triangle that covers the viewport; no vertex attributes.
const char* kVertexSource = R"(#version 330 core
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The reported length counts the terminator and is 0 when there is no log, so the buffer gets at
// least one byte and the result is cut at the first null: length 0 gives an empty string.
std::string shaderLog(QOpenGLFunctions_3_3_Core& gl, GLuint shader) {
  GLint length = 0;
  gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(size_t(length > 1 ? length : 1), '\0');
  gl.glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  return log;
}

std::string programLog(QOpenGLFunctions_3_3_Core& gl, GLuint program) {
  GLint length = 0;
  gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(size_t(length > 1 ? length : 1), '\0');
  gl.glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
  log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
  return log;
}

// Answers 0 after deleting a shader that did not compile, and writes `log` only then. On success
// the caller must delete the shader.
GLuint compile(QOpenGLFunctions_3_3_Core& gl, GLenum stage, const std::string& source, std::string& log) {
  GLuint shader = gl.glCreateShader(stage);
  const char* text = source.c_str();
  gl.glShaderSource(shader, 1, &text, nullptr);
  gl.glCompileShader(shader);
  GLint ok = 0;
  gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    log = shaderLog(gl, shader);
    gl.glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

const char* KXProgram::vertexSource() { return kVertexSource; }

KXGLuint KXProgram::compileAndLink(QOpenGLFunctions_3_3_Core& gl, const std::string& fragmentSource,
                                   const std::string& what, std::string& failure, std::string& errorLog) {
  std::string log;
  GLuint vertex = compile(gl, GL_VERTEX_SHADER, kVertexSource, log);
  if (!vertex) {
    errorLog = "vertex stage: " + log;
    failure = what + ": the vertex stage failed to compile: " + log;
    return 0;
  }
  GLuint fragment = compile(gl, GL_FRAGMENT_SHADER, fragmentSource, log);
  if (!fragment) {
    // The vertex shader already exists here, so this exit has to delete it.
    gl.glDeleteShader(vertex);
    errorLog = log;
    failure = what + ": kernel failed to compile: " + log;
    return 0;
  }
  GLuint program = gl.glCreateProgram();
  gl.glAttachShader(program, vertex);
  gl.glAttachShader(program, fragment);
  // Takes effect at the next link, so it must come before glLinkProgram.
  gl.glBindFragDataLocation(program, 0, "kx_fragColor");
  gl.glLinkProgram(program);
  // Deleting an attached shader only marks it; detaching first frees both now, whether or not the
  // link succeeded.
  gl.glDetachShader(program, vertex);
  gl.glDetachShader(program, fragment);
  gl.glDeleteShader(vertex);
  gl.glDeleteShader(fragment);
  // A program that did not link is a failure even when no GL error was raised.
  GLint linked = 0;
  gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    errorLog = programLog(gl, program);
    failure = what + ": kernel failed to link: " + errorLog;
    gl.glDeleteProgram(program);
    return 0;
  }
  return program;
}

std::unordered_map<std::string, KXGLint> KXProgram::activeUniforms(QOpenGLFunctions_3_3_Core& gl, KXGLuint program) {
  std::unordered_map<std::string, KXGLint> locations;
  GLint count = 0, longest = 0;
  gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
  std::string name(size_t(longest > 1 ? longest : 1), '\0');
  for (GLint i = 0; i < count; ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    gl.glGetActiveUniform(program, GLuint(i), GLsizei(name.size()), &length, &size, &type, name.data());
    std::string uniform(name.data(), size_t(length));
    const GLint location = gl.glGetUniformLocation(program, uniform.c_str());
    if (location < 0) continue;  // in a uniform block
    // An array is reported as "weights[0]" and stored as "weights" too, with the same location.
    // The shortened copy is taken before the emplace below moves the string away.
    if (uniform.size() > 3 && uniform.compare(uniform.size() - 3, 3, "[0]") == 0) {
      locations.emplace(uniform.substr(0, uniform.size() - 3), location);
    }
    locations.emplace(std::move(uniform), location);
  }
  return locations;
}

std::unique_ptr<KXProgram> KXProgram::build(QOpenGLFunctions_3_3_Core& gl, const std::string& fragmentSource,
                                            const std::string& what) {
  std::unique_ptr<KXProgram> result(new KXProgram(gl));
  std::string failure;
  result->program_ = compileAndLink(gl, fragmentSource, what, failure, result->errorLog_);
  if (!result->program_) kxLog(KXLogLevel::Error, failure);
  return result;
}

std::unique_ptr<KXProgram> KXProgram::adopt(QOpenGLFunctions_3_3_Core& gl, KXGLuint program,
                                            std::unordered_map<std::string, KXGLint> locations, std::string errorLog) {
  std::unique_ptr<KXProgram> result(new KXProgram(gl));
  result->program_ = program;
  result->errorLog_ = std::move(errorLog);
  result->locations_ = std::move(locations);
  result->locationsComplete_ = true;
  return result;
}

KXProgram::~KXProgram() {
  // A context that shares this program must be current on the destroying thread.
  if (program_) gl_.glDeleteProgram(program_);
}

KXGLint KXProgram::uniformLocation(const std::string& name) {
  if (!program_) return -1;
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  if (locationsComplete_) return -1;  // not active: the compiler dropped it or it was never declared
  KXGLint location = gl_.glGetUniformLocation(program_, name.c_str());
  // A -1 is stored as well, so an absent name costs one GL query in all.
  locations_.emplace(name, location);
  return location;
}

// True means there is nothing to send; false means the value is now recorded, so the caller must
// write it. `kind` keeps types apart: float 1 and int 1 both arrive as {1, 0, 0, 0}, but with
// kinds 1 and 3, so neither hides the other.
bool KXProgram::same(KXGLint location, const std::array<float, 4>& value, uint8_t kind) {
  if (location < 0) return true;
  // Location 5 grows an empty cache to six entries; new ones have kind 0, which no setter passes,
  // so their first write goes through.
  if (size_t(location) >= cache_.size()) cache_.resize(size_t(location) + 1);
  Cached& cached = cache_[size_t(location)];
  if (cached.kind == kind && cached.value == value) return true;  // NaN != NaN: always written
  cached.kind = kind;
  cached.value = value;
  return false;
}

void KXProgram::setFloat(KXGLint location, float value) {
  if (same(location, {value, 0, 0, 0}, 1)) return;
  gl_.glUniform1f(location, value);
}

void KXProgram::setVec2(KXGLint location, float x, float y) {
  if (same(location, {x, y, 0, 0}, 2)) return;
  gl_.glUniform2f(location, x, y);
}

void KXProgram::setVec4(KXGLint location, const std::array<float, 4>& value) {
  if (same(location, value, 4)) return;
  gl_.glUniform4f(location, value[0], value[1], value[2], value[3]);
}

void KXProgram::setInt(KXGLint location, int value) {
  if (same(location, {float(value), 0, 0, 0}, 3)) return;
  gl_.glUniform1i(location, value);
}
