// Extra uniforms of a filter beyond its inputs and controls (`otherUniforms`). A KXVector2 named
// "n" declares `uniform vec2 kx_n`; the filter keeps its value under that name (setVector).
// Immutable after creation; any thread.
#pragma once

#include <memory>
#include <string>

class KXUniform {
 public:
  enum class Kind { Vector2 };
  virtual ~KXUniform() = default;
  virtual Kind kind() const = 0;
  const std::string& name() const { return name_; }

 protected:
  explicit KXUniform(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
};

class KXVector2 : public KXUniform {
 public:
  static std::shared_ptr<KXVector2> vectorWithName(std::string name) {
    return std::shared_ptr<KXVector2>(new KXVector2(std::move(name)));
  }
  Kind kind() const override { return Kind::Vector2; }

 private:
  explicit KXVector2(std::string name) : KXUniform(std::move(name)) {}
};
