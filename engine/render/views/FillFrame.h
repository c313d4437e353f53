// mesko::behaviors::draw::fill::FillFrame: a draw behaviour that fills its view's frame with one
// sprite (whatever style the sprite was given).
#pragma once

#include <memory>

#include "engine/render/canvas/Sprite.h"
#include "engine/render/views/DrawBehavior.h"

namespace mesko::behaviors::draw::fill {

class FillFrame final : public tintra_behavior::behaviors::draw::DrawBehavior {
 public:
  explicit FillFrame(std::unique_ptr<dorvu::sprite::Sprite> sprite) : sprite_(std::move(sprite)) {}

  void layout(const dorvu::Rect& frame) override { sprite_->set_rect(frame); }
  void update() override { sprite_->draw(); }

  dorvu::sprite::Sprite& sprite() const { return *sprite_; }

 private:
  std::unique_ptr<dorvu::sprite::Sprite> sprite_;
};

}  // namespace mesko::behaviors::draw::fill
