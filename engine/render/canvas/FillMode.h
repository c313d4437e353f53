// dorvu_gl3::fill_mode::FillMode: the shader program of one fill kind (image or solid), shared by
// every sprite of that kind in one backend. A fill mode whose program did not build is not set up;
// using it then is a programming error that stops. GL thread of the backend only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/render/gl3/GL3Stateful.h"
#include "engine/render/gl3/Program.h"

namespace dorvu_gl3::fill_mode {

namespace modes::common {
// The GL state wrapper and the linked program of a set-up fill mode.
struct FillModeCommonInner {
  std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> gl;
  qrvn_gl3::program::Program program;
};
}  // namespace modes::common

class FillMode {
 public:
  virtual ~FillMode() = default;

  // Builds the program (fragment output outColor at colour 0); a previous program is released.
  void setup(const std::shared_ptr<qrvn_gl3_stateful::GL3Stateful>& gl);
  // Looks up and enables the kind's vertex attributes for the bound vertex array and buffer.
  virtual void setup_vertex_attribs() = 0;
  // Makes the program current (through the state cache).
  void activate();
  // True for the image kind, false for solid.
  virtual bool key() const = 0;

  bool is_set_up() const { return inner_.has_value(); }
  // The program; none before setup.
  qrvn_gl3::program::Program* program() { return inner_ ? &inner_->program : nullptr; }

 protected:
  virtual const char* vertex_source() const = 0;
  virtual const char* fragment_source() const = 0;
  // The attribute's location; a missing one stops with `message`.
  uint32_t attribute(const std::string& name, const char* message);
  modes::common::FillModeCommonInner& inner(const char* operation);

  std::optional<modes::common::FillModeCommonInner> inner_;
};

}  // namespace dorvu_gl3::fill_mode
