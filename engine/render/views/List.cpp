/*
 * Places children by a running offset that grows by each child's length plus the gap; nothing is
 * shrunk or wrapped to fit the frame.
 */
#include "engine/render/views/List.h"

namespace tintra_behavior_std::container::list {

void List::layout(const dorvu::Rect& frame) {
  const auto [p1, p2, p3, p4] = paddings_;
  if (direction_ == Direction::Horizontal) {
    double x = frame.x + p1;
    for (const auto& child : children_) {
      const double width = child.borrow()->desired_width().value_or(defaultItemLength_);
      child.borrow_mut()->set_frame({x, frame.y + p3, width, frame.height - p1 - p3});
      // With all paddings 5 and two children of width 36 in a frame at x 0, they start at 5 and
      // 46.
      x += width + p2;
    }
    return;
  }
  double y = frame.y + p1;
  for (const auto& child : children_) {
    const double height = child.borrow()->desired_height().value_or(defaultItemLength_);
    child.borrow_mut()->set_frame({frame.x + p4, y, frame.width - p4 - p2, height});
    y += height + p3;
  }
}

}  // namespace tintra_behavior_std::container::list
