// tintra_behavior::behaviors::draw::DrawBehavior: what a composable view draws with. Every hook does
// nothing unless a behaviour gives it work; the desired sizes are none unless it has one.
#pragma once

#include <optional>

#include "engine/render/canvas/CanvasTypes.h"

namespace tintra_behavior::behaviors::draw {

class DrawBehavior {
 public:
  virtual ~DrawBehavior() = default;
  virtual void first_hook() {}
  // The owner was marked for redraw.
  virtual void redraw() {}
  // The owner was marked for layout; `frame` is its rectangle.
  virtual void layout(const dorvu::Rect&) {}
  // Every draw, before the owner's children.
  virtual void update() {}
  // Every draw, after the owner's children.
  virtual void post_update() {}
  virtual std::optional<double> desired_height() const { return std::nullopt; }
  virtual std::optional<double> desired_width() const { return std::nullopt; }
};

}  // namespace tintra_behavior::behaviors::draw
