/*
 * Runs one view through its optional parts: a redraw on the first update, layout when the frame
 * changed, then the draw behaviour, the children and the closing hook. Each part may be null and
 * is then skipped.
 */
#include "engine/render/views/ViewDynamic.h"

namespace tintra_behavior::views::view_dynamic {

void ViewDynamic::set_frame(const dorvu::Rect& frame) {
  if (frame == frame_) return;
  frame_ = frame;
  needsLayout_ = true;
}

void ViewDynamic::update() {
  if (needsRedraw_) {
    needsRedraw_ = false;
    if (draw_) draw_->redraw();
    if (container_) container_->redraw();
  }
  if (needsLayout_) {
    // Cleared first, so a frame set while layout runs stays pending for the next update.
    needsLayout_ = false;
    if (draw_) draw_->layout(frame_);
    if (container_) container_->layout(frame_);
  }
  if (draw_) draw_->update();
  if (container_) {
    for (const auto& child : container_->children()) child.borrow_mut()->update();
  }
  if (draw_) draw_->post_update();
}

void ViewDynamic::handle_event(const mesko::event::Event& event) {
  if (!events_) return;
  // Without a container the behaviour gets null in place of a child list.
  events_->handle_event(event, frame_, container_ ? &container_->children() : nullptr);
}

std::optional<double> ViewDynamic::desired_height() const { return draw_ ? draw_->desired_height() : std::nullopt; }

std::optional<double> ViewDynamic::desired_width() const { return draw_ ? draw_->desired_width() : std::nullopt; }

}  // namespace tintra_behavior::views::view_dynamic
