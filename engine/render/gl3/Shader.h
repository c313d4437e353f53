// qrvn_gl3::shader::Shader: one compiled shader stage. Compile problems are printed to standard
// output ("Shader failed to compile: " and the info log) and the shader is kept as it is; the
// program build then fails its link check. Releasing it deletes the GL shader. GL thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/render/gl3/GL3Stateful.h"

namespace qrvn_gl3::shader {

enum class Stage : uint32_t { Fragment = 0, Vertex = 1 };

class Shader {
 public:
  Shader(std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> wrapper, Stage stage, std::string_view source);
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  uint32_t name() const { return name_; }
  Stage stage() const { return stage_; }
  bool compiled() const { return compiled_; }

 private:
  std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> wrapper_;
  uint32_t name_ = 0;
  Stage stage_;
  bool compiled_ = false;
};

}  // namespace qrvn_gl3::shader
