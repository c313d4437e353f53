/*
 * Builds a GL program from two shader sources, then answers name lookups and writes uniforms
 * through the shared state wrapper. A named write goes from name to cached location to the
 * wrapper's value check before it reaches GL. The steps borrow the wrapper for themselves, so one
 * that borrows must run before or after another borrow, not inside it. GL's uniform calls act on
 * the current program, so callers make this program current before a named write.
 */
#include "engine/render/gl3/Program.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/render/gl3/FfiShared.h"
#include "engine/render/gl3/Shader.h"

namespace qrvn_gl3::program {

namespace {
constexpr uint32_t kGlLinkStatus = 0x8B82;
constexpr uint32_t kGlInfoLogLength = 0x8B84;
constexpr uint32_t kGlNoError = 0;

void print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}
}  // namespace

std::optional<Program> Program::build(std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> wrapper,
                                      const std::string& vertexSource, const std::string& fragmentSource,
                                      const FragmentOutputs& outputs) {
  using shader::Shader;
  using shader::Stage;
  auto vertex = std::make_unique<Shader>(wrapper, Stage::Vertex, vertexSource);
  auto fragment = std::make_unique<Shader>(wrapper, Stage::Fragment, fragmentSource);
  uint32_t name = 0;
  bool linked = false;
  {
    // The borrow lasts only for this block: the shader destructors and Program's release() borrow
    // again and would abort inside it.
    auto gl = wrapper->borrow();
    name = gl->CreateProgram();
    gl->AttachShader(name, vertex->name());
    gl->AttachShader(name, fragment->name());
    // GL applies these bindings at link time, so they must precede LinkProgram.
    for (const auto& [output, color] : outputs) {
      const std::string text = ffi_shared::to_c_string(output);
      gl->BindFragDataLocation(name, color, text.c_str());
    }
    // A name used by a deleted program: no value cached for that one may suppress a write to this.
    gl.state().program_created(name);
    gl->LinkProgram(name);
    if (gl->GetError() != kGlNoError) print("Error: Could not create OpenGL Shader Program\n");
    // The link status decides, not the error flag: a program that did not link is a failure.
    int status = 0;
    gl->GetProgramiv(name, kGlLinkStatus, &status);
    linked = status == 1;
    if (!linked) {
      int length = 0;
      gl->GetProgramiv(name, kGlInfoLogLength, &length);
      // The reported length counts the terminating null: 120 gives a 120-byte buffer, cut to at
      // most 119 characters below. A length of 0 still gets one byte, which yields an empty log.
      std::string log(size_t(length > 1 ? length : 1), '\0');
      gl->GetProgramInfoLog(name, int(log.size()), nullptr, log.data());
      log.resize(strnlen(log.c_str(), log.size()));
      print("Error: Could not link OpenGL Shader Program:\n" + log + "\n");
    } else {
      for (const auto& [output, color] : outputs) {
        const std::string text = ffi_shared::to_c_string(output);
        if (gl->GetFragDataLocation(name, text.c_str()) < 0) {
          print("Warning: Unused fragment data location named '" + output + "' in OpenGL Shader Program.\n");
        }
      }
    }
  }
  // Owns the name from here on, so neither exit below needs an explicit delete. After a failed
  // link its destructor also leaves program 0 current.
  Program program(wrapper, name);
  // The shaders go (fragment first); a linked program keeps working without them.
  fragment.reset();
  vertex.reset();
  if (!linked) return std::nullopt;  // `program` releases the failed GL program
  return program;
}

Program::Program(std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> wrapper, uint32_t name)
    : wrapper_(std::move(wrapper)), name_(name) {}

Program::~Program() { release(); }

Program::Program(Program&& other) noexcept
    : attributes_(std::move(other.attributes_)),
      wrapper_(std::move(other.wrapper_)),
      uniforms_(std::move(other.uniforms_)),
      name_(other.name_) {
  other.name_ = 0;
}

Program& Program::operator=(Program&& other) noexcept {
  // Without this check release() would delete the very program being assigned.
  if (this == &other) return *this;
  release();
  attributes_ = std::move(other.attributes_);
  wrapper_ = std::move(other.wrapper_);
  uniforms_ = std::move(other.uniforms_);
  name_ = other.name_;
  other.name_ = 0;
  return *this;
}

void Program::release() {
  if (!name_ || !wrapper_) return;
  // GL puts off deleting a program that is still current, so program 0 comes first. UseProgram
  // borrows the wrapper itself and has to finish before the borrow below.
  wrapper_->UseProgram(0);
  auto gl = wrapper_->borrow();
  gl.state().program_released(name_);
  gl->DeleteProgram(name_);
  name_ = 0;
}

std::optional<uint32_t> Program::get_attrib_location(const std::string& name) {
  auto it = attributes_.find(name);
  if (it != attributes_.end()) return it->second;
  const std::string text = ffi_shared::to_c_string(name);
  const int location = wrapper_->borrow()->GetAttribLocation(name_, text.c_str());
  // GL answers -1 for an unknown name, while 0 is a valid location. The empty answer is stored as
  // well, so a miss asks GL once.
  std::optional<uint32_t> answer = location >= 0 ? std::optional<uint32_t>(uint32_t(location)) : std::nullopt;
  attributes_.emplace(name, answer);
  return answer;
}

std::optional<int32_t> Program::get_uniform_location(const std::string& name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  const std::string text = ffi_shared::to_c_string(name);
  const int location = wrapper_->borrow()->GetUniformLocation(name_, text.c_str());
  std::optional<int32_t> answer = location >= 0 ? std::optional<int32_t>(location) : std::nullopt;
  uniforms_.emplace(name, answer);
  return answer;
}

template <class Write>
std::optional<UniformError> Program::writeNamed(const std::string& name, const qrvn_gl3_stateful::UniformValue& value,
                                                Write&& write) {
  // Looks up before borrowing, since the lookup borrows on a cache miss. An unknown name returns
  // its error without a write.
  const auto location = get_uniform_location(name);
  if (!location) return UniformError{name};
  auto gl = wrapper_->borrow();
  // Asks the record directly, because the wrapper's method of the same name would borrow a second
  // time.
  if (gl.state().should_dedupe_uniform(*location, value)) return std::nullopt;
  write(gl.gl(), *location);
  return std::nullopt;
}

std::optional<UniformError> Program::set_uniform1i_named(const std::string& name, int32_t value) {
  // The lambda runs before writeNamed returns, so capturing by reference is enough. It must use
  // the gl it is handed, as the wrapper is still borrowed.
  return writeNamed(name, qrvn_gl3_stateful::UniformValue::Int(value),
                    [&](qrvn_gl3_core::GL3& gl, int32_t l) { gl.Uniform1i(l, value); });
}

std::optional<UniformError> Program::set_uniform1f_named(const std::string& name, float value) {
  return writeNamed(name, qrvn_gl3_stateful::UniformValue::Float(value),
                    [&](qrvn_gl3_core::GL3& gl, int32_t l) { gl.Uniform1f(l, value); });
}

std::optional<UniformError> Program::set_uniform2f_named(const std::string& name, float x, float y) {
  return writeNamed(name, qrvn_gl3_stateful::UniformValue::Float2(x, y),
                    [&](qrvn_gl3_core::GL3& gl, int32_t l) { gl.Uniform2f(l, x, y); });
}

std::optional<UniformError> Program::set_uniform4f_named(const std::string& name, float x, float y, float z,
                                                         float w) {
  return writeNamed(name, qrvn_gl3_stateful::UniformValue::Float4(x, y, z, w),
                    [&](qrvn_gl3_core::GL3& gl, int32_t l) { gl.Uniform4f(l, x, y, z, w); });
}

}  // namespace qrvn_gl3::program
