// qrvn_gl3_stateful::GL3Stateful: the state-caching wrapper one canvas backend shares (by shared
// pointer) with its programs and sprites. Program switches, texture-unit changes and vertex-array
// bindings reach GL only when they change the recorded state; every other call passes through
// borrow(). Each call borrows the wrapper for its duration; a nested borrow is a programming error
// that stops the process. One GL context's thread only.
#pragma once

#include <memory>

#include "engine/render/gl3/GL3.h"
#include "engine/render/gl3/GL3State.h"

namespace qrvn_gl3_stateful {

class GL3Stateful {
 public:
  explicit GL3Stateful(std::shared_ptr<qrvn_gl3_core::GL3> gl);

  class Borrow {
   public:
    explicit Borrow(GL3Stateful& owner);
    ~Borrow();
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    qrvn_gl3_core::GL3* operator->() const { return owner_.gl_.get(); }
    qrvn_gl3_core::GL3& gl() const { return *owner_.gl_; }
    GL3State& state() const { return owner_.state_; }

   private:
    GL3Stateful& owner_;
  };

  Borrow borrow() { return Borrow(*this); }

  void UseProgram(uint32_t program);
  void ActiveTexture(uint32_t unit);
  void BindVertexArray(uint32_t vertexArray);
  bool should_dedupe_uniform(int32_t location, const UniformValue& value);

  // Read-only view of the record, for diagnostics and tests.
  const GL3State& state() const { return state_; }

 private:
  std::shared_ptr<qrvn_gl3_core::GL3> gl_;
  GL3State state_;
  bool borrowed_ = false;
};

}  // namespace qrvn_gl3_stateful
