// Fill-mode factories: the basic one builds and sets up a new fill mode for a key (true image,
// false solid); the caching one keeps the first fill mode made per key and answers it from then on,
// so one backend builds at most one program per fill kind, living as long as the backend.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/render/canvas/FillMode.h"
#include "engine/render/canvas/SharedPtr.h"

namespace dorvu_gl3::fill_mode::factory {

using SharedFillMode = plyptr::shared::SharedPtr<FillMode>;

class FillModeFactory {
 public:
  virtual ~FillModeFactory() = default;
  virtual SharedFillMode create(bool is_image, const std::shared_ptr<qrvn_gl3_stateful::GL3Stateful>& gl) = 0;
};

namespace basic {
class FillModeFactoryBasic final : public FillModeFactory {
 public:
  SharedFillMode create(bool is_image, const std::shared_ptr<qrvn_gl3_stateful::GL3Stateful>& gl) override;
};
}  // namespace basic

namespace caching {
class FillModeFactoryCaching final : public FillModeFactory {
 public:
  SharedFillMode create(bool is_image, const std::shared_ptr<qrvn_gl3_stateful::GL3Stateful>& gl) override;
  std::size_t cached() const { return cache_.size(); }

 private:
  basic::FillModeFactoryBasic basic_;
  std::unordered_map<bool, SharedFillMode> cache_;
};
}  // namespace caching

}  // namespace dorvu_gl3::fill_mode::factory
