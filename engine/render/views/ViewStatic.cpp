/*
 * Passes layout, updates and events on to the children of a list, holding a frame change back
 * until the next update.
 */
#include "engine/render/views/ViewStatic.h"

namespace tintra_behavior::views::view_static {

void ViewStatic::set_frame(const dorvu::Rect& frame) {
  if (frame == frame_) return;
  frame_ = frame;
  needsLayout_ = true;
}

void ViewStatic::update() {
  needsRedraw_ = false;
  if (needsLayout_) {
    needsLayout_ = false;
    if (list_) list_->layout(frame_);
  }
  if (!list_) return;
  // Children come after layout, so they update with their new frames.
  for (const auto& child : list_->children()) child.borrow_mut()->update();
}

void ViewStatic::handle_event(const mesko::event::Event& event) {
  if (!list_ || !hitTest_) return;
  hitTest_->handle_event(event, frame_, &list_->children());
}

}  // namespace tintra_behavior::views::view_static
