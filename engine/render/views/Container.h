// tintra_behavior_std::container::Container: the children of a composable view and how they are laid
// out in its frame.
#pragma once

#include "engine/render/views/View.h"

namespace tintra_behavior_std::container {

class Container {
 public:
  virtual ~Container() = default;
  virtual const tintra_core::view::Children& children() const = 0;
  // Gives the children their frames inside `frame`.
  virtual void layout(const dorvu::Rect& frame) = 0;
  virtual void redraw() {}
};

}  // namespace tintra_behavior_std::container
