/*
 * Events and frame changes only set flags here, and the next update restyles or moves the sprite
 * before drawing it. Several changes between two draws therefore cost one restyle, and nothing
 * shows until update runs. Without a sprite the flags stay set and nothing is drawn.
 */
#include "engine/render/views/Button.h"

namespace mesko::views::button {

using Kind = mesko::event::MouseEvent::Kind;

void Button::set_frame(const dorvu::Rect& frame) {
  if (frame == frame_) return;
  frame_ = frame;
  frameChanged_ = true;
}

void Button::handle_event(const mesko::event::Event& event) {
  if (!enabled_ || event.type != mesko::event::Event::Type::Mouse) return;
  switch (event.mouse.kind) {
    case Kind::Down: pressed_ = true; break;
    case Kind::Up: {
      // A release away from the button (handed over by the hit test) only ends the press.
      const bool inside = frame_.contains(event.mouse.point.x, event.mouse.point.y);
      const bool fire = pressed_ && inside;
      // Cleared before the action runs, so the press is already over for code called from it, and
      // a second Up without a new Down fires nothing.
      pressed_ = false;
      if (fire && action_) action_(event);
      break;
    }
    case Kind::Enter: hover_ = true; break;
    case Kind::Leave: hover_ = false; break;
    case Kind::Move: return;
  }
  // Move returns before this, so pointer motion alone does not restyle the sprite.
  needsUpdate_ = true;
}

void Button::update() {
  if (needsUpdate_ && sprite_) {
    needsUpdate_ = false;
    const float g = shade();
    sprite_->set_style(dorvu::style::Solid{{g, g, g, 1}});
  }
  if (frameChanged_ && sprite_) {
    frameChanged_ = false;
    sprite_->set_rect(frame_);
  }
  if (sprite_) sprite_->draw();
}

std::optional<double> Button::desired_height() const {
  return desiredSize_ ? std::optional<double>(desiredSize_->height) : std::nullopt;
}

std::optional<double> Button::desired_width() const {
  return desiredSize_ ? std::optional<double>(desiredSize_->width) : std::nullopt;
}

}  // namespace mesko::views::button
