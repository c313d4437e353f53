/*
 * Makes fill modes and hands them out as shared pointers. The caching factory asks the basic one
 * on the first request for a key and afterwards returns copies that share the same cell, program
 * and borrow guard.
 */
#include "engine/render/canvas/FillModeFactory.h"

#include "engine/render/canvas/FillModeImage.h"
#include "engine/render/canvas/FillModeSolid.h"

namespace dorvu_gl3::fill_mode::factory {

SharedFillMode basic::FillModeFactoryBasic::create(bool is_image,
                                                   const std::shared_ptr<qrvn_gl3_stateful::GL3Stateful>& gl) {
  // Both branches convert to the base pointer because the conditional needs one common type.
  SharedFillMode mode = is_image ? SharedFillMode(plyptr::shared::SharedPtr<modes::image::FillModeImage>::make())
                                 : SharedFillMode(plyptr::shared::SharedPtr<modes::solid::FillModeSolid>::make());
  mode.borrow_mut()->setup(gl);
  return mode;
}

SharedFillMode caching::FillModeFactoryCaching::create(bool is_image,
                                                       const std::shared_ptr<qrvn_gl3_stateful::GL3Stateful>& gl) {
  // On a hit, `gl` is not used: the fill mode stays tied to the state wrapper of the first call. A
  // mode whose program did not build is cached as well, so it is not built again.
  auto found = cache_.find(is_image);
  if (found != cache_.end()) return found->second;
  SharedFillMode mode = basic_.create(is_image, gl);
  cache_.emplace(is_image, mode);
  return mode;
}

}  // namespace dorvu_gl3::fill_mode::factory
