// tintra_behavior_std::container::solo::Solo: exactly one child, whose frame is the owner's frame
// inset by four insets.
#pragma once

#include "engine/render/views/Container.h"

namespace tintra_behavior_std::container::solo {

struct Insets {
  double left = 0, bottom = 0, right = 0, top = 0;
};

class Solo final : public Container {
 public:
  // Nothing here changes the list after construction, so front() in child() needs no check for an
  // empty list.
  Solo(tintra_core::view::SharedView child, Insets insets) : children_{std::move(child)}, insets_(insets) {}

  const tintra_core::view::SharedView& child() const { return children_.front(); }
  const tintra_core::view::Children& children() const override { return children_; }
  void layout(const dorvu::Rect& frame) override {
    // y grows upward, so the bottom inset moves the origin. Insets of 10 left, 5 bottom, 20 right
    // and 15 top turn {0, 0, 100, 50} into {10, 5, 70, 30}.
    child().borrow_mut()->set_frame({frame.x + insets_.left, frame.y + insets_.bottom,
                                     frame.width - insets_.left - insets_.right,
                                     frame.height - insets_.bottom - insets_.top});
  }

 private:
  tintra_core::view::Children children_;
  Insets insets_;
};

}  // namespace tintra_behavior_std::container::solo
