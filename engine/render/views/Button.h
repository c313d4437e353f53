// mesko::views::button::Button: a push button drawn as a grey rectangle, lighter while hovered and
// while pressed. Its action runs when a press that began on it is released on it; a press released
// elsewhere resets it. Disabled, it ignores events. The action may hold whatever it acts on, but
// must not update the button itself (a conflicting borrow stops the process).
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/render/canvas/Sprite.h"
#include "engine/render/views/View.h"

namespace mesko::views::button {

struct Size {
  double width = 0, height = 0;
};

class Button final : public tintra_core::view::View {
 public:
  using Action = std::function<void(const mesko::event::Event&)>;

  Button(std::optional<Size> desiredSize, std::unique_ptr<dorvu::sprite::Sprite> sprite, bool enabled, Action action)
      : desiredSize_(desiredSize), sprite_(std::move(sprite)), enabled_(enabled), action_(std::move(action)) {}

  dorvu::Rect frame() const override { return frame_; }
  void set_frame(const dorvu::Rect& frame) override;
  void update() override;
  void handle_event(const mesko::event::Event& event) override;
  std::optional<double> desired_height() const override;
  std::optional<double> desired_width() const override;

  bool is_pressed() const { return pressed_; }
  bool is_hovered() const { return hover_; }
  // The grey the button shows: 0.5, plus 0.1 while hovered and 0.1 while pressed.
  float shade() const { return 0.5f + (hover_ ? 0.1f : 0.0f) + (pressed_ ? 0.1f : 0.0f); }
  dorvu::sprite::Sprite* sprite() const { return sprite_.get(); }

 private:
  std::optional<Size> desiredSize_;
  bool pressed_ = false;
  bool hover_ = false;
  dorvu::Rect frame_;
  bool needsUpdate_ = true;
  bool frameChanged_ = true;
  std::unique_ptr<dorvu::sprite::Sprite> sprite_;
  bool enabled_;
  Action action_;
};

}  // namespace mesko::views::button
