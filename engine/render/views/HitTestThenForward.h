// mesko::behaviors::event::hit_test::HitTestThenForward: hands positioned mouse events (Down, Up,
// Move) inside the owner's frame to the topmost child under the point, sending Enter to a child the
// pointer comes onto before Leave to the one it left. Enter and Leave reaching the owner itself are
// not passed on.
//
// A press belongs to the child it started on: an Up that does not reach that child (released over
// another child or outside the owner) is handed to it as well, so a pressed button learns that the
// press ended elsewhere and does not fire on a later release.
#pragma once

#include "engine/render/views/EventBehavior.h"

namespace mesko::behaviors::event::hit_test {

class HitTestThenForward final : public tintra_behavior::behaviors::event::EventBehavior {
 public:
  void handle_event(const mesko::event::Event& event, const dorvu::Rect& frame,
                    const tintra_core::view::Children* children) override;

  // The child under the pointer, if any.
  const tintra_core::view::SharedView& hovered() const { return hovered_; }

 private:
  tintra_core::view::SharedView hovered_;
  tintra_core::view::SharedView pressed_;
};

}  // namespace mesko::behaviors::event::hit_test
