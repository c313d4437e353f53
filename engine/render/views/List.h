// tintra_behavior_std::container::list::List: children in drawing order placed one after another
// (a stack), horizontally or vertically, with a default item length for children that want none and
// four paddings. With paddings p1..p4 in declaration order, a horizontal stack starts at
// (left + p1, bottom + p3), gives every child the height less p1 and p3 and puts p2 between
// children; a vertical one starts at (left + p4, bottom + p1), gives the width less p4 and p2 and
// puts p3 between children. This system only uses one padding on every side.
#pragma once

#include <array>

#include "engine/render/views/Container.h"

namespace tintra_behavior_std::container::list {

enum class Direction : uint8_t { Horizontal, Vertical };

class List final : public Container {
 public:
  List(Direction direction, double defaultItemLength, std::array<double, 4> paddings)
      : direction_(direction), defaultItemLength_(defaultItemLength), paddings_(paddings) {}

  void add(tintra_core::view::SharedView child) { children_.push_back(std::move(child)); }
  const tintra_core::view::Children& children() const override { return children_; }
  void layout(const dorvu::Rect& frame) override;

 private:
  tintra_core::view::Children children_;
  Direction direction_;
  double defaultItemLength_;
  std::array<double, 4> paddings_;
};

}  // namespace tintra_behavior_std::container::list
