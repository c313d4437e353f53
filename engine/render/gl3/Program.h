// qrvn_gl3::program::Program: a linked GL program with its attribute and uniform locations looked
// up once per name (misses are remembered too) and named uniform writes that skip values the
// program already holds. Building checks the link status: a program that did not link is not
// answered as built (its info log is printed). Releasing it makes program 0 current, marks its
// cached uniforms stale and deletes it. GL thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/gl3/GL3Stateful.h"

namespace qrvn_gl3::program {

// A named write to a uniform the program does not have.
struct UniformError {
  std::string name;
};

class Program {
 public:
  // Fragment outputs bound by name to colour numbers; the drawing stack uses outColor at 0.
  using FragmentOutputs = std::vector<std::pair<std::string, uint32_t>>;

  // Compiles both stages, binds the outputs, links and checks the link. None when the link failed
  // ("Error: Could not link OpenGL Shader Program:" and the log are printed).
  static std::optional<Program> build(std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> wrapper,
                                      const std::string& vertexSource, const std::string& fragmentSource,
                                      const FragmentOutputs& outputs = {{"outColor", 0}});

  Program(std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> wrapper, uint32_t name);
  ~Program();
  Program(Program&& other) noexcept;
  Program& operator=(Program&& other) noexcept;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  uint32_t name() const { return name_; }
  const std::shared_ptr<qrvn_gl3_stateful::GL3Stateful>& wrapper() const { return wrapper_; }

  std::optional<uint32_t> get_attrib_location(const std::string& name);
  std::optional<int32_t> get_uniform_location(const std::string& name);

  // Success (none) or the error naming the missing uniform. The value reaches GL only when it
  // differs from the one last written to this location of the current program.
  std::optional<UniformError> set_uniform1i_named(const std::string& name, int32_t value);
  std::optional<UniformError> set_uniform1f_named(const std::string& name, float value);
  std::optional<UniformError> set_uniform2f_named(const std::string& name, float x, float y);
  std::optional<UniformError> set_uniform4f_named(const std::string& name, float x, float y, float z, float w);

 private:
  template <class Write>
  std::optional<UniformError> writeNamed(const std::string& name, const qrvn_gl3_stateful::UniformValue& value,
                                         Write&& write);
  void release();

  std::unordered_map<std::string, std::optional<uint32_t>> attributes_;
  std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> wrapper_;
  std::unordered_map<std::string, std::optional<int32_t>> uniforms_;
  uint32_t name_ = 0;
};

}  // namespace qrvn_gl3::program
