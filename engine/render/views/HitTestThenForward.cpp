/*
 * Finds the child under a positioned event, settles any press that ends elsewhere, then updates
 * the hover and forwards the event. The press comes before the frame check because a release
 * outside the frame must still reach the pressed child.
 */
#include "engine/render/views/HitTestThenForward.h"

namespace mesko::behaviors::event::hit_test {

using mesko::event::Event;
using Kind = mesko::event::MouseEvent::Kind;

void HitTestThenForward::handle_event(const Event& event, const dorvu::Rect& frame,
                                      const tintra_core::view::Children* children) {
  if (!event.is_positioned() || !children) return;
  const double x = event.mouse.point.x, y = event.mouse.point.y;

  tintra_core::view::SharedView target;
  if (frame.contains(x, y)) {
    // Children are drawn first to last, so the search runs backwards to meet the topmost one
    // first.
    for (auto it = children->rbegin(); it != children->rend(); ++it) {
      if (it->borrow()->frame().contains(x, y)) {
        target = *it;
        break;
      }
    }
  }
  if (event.is(Kind::Down)) pressed_ = target;
  if (event.is(Kind::Up) && pressed_) {
    tintra_core::view::SharedView pressed = std::move(pressed_);
    pressed_.reset();
    // When the release lands on the pressed child, the forwarding at the end delivers it; sending
    // it here too would deliver it twice.
    if (!target || !target.ptr_eq(pressed)) pressed.borrow_mut()->handle_event(event);
  }
  if (!frame.contains(x, y)) return;

  if (!target) {
    if (hovered_) {
      tintra_core::view::SharedView left = std::move(hovered_);
      hovered_.reset();
      left.borrow_mut()->handle_event(Event::leave());
    }
    return;
  }
  if (!hovered_ || !hovered_.ptr_eq(target)) {
    target.borrow_mut()->handle_event(Event::enter());
    if (hovered_) hovered_.borrow_mut()->handle_event(Event::leave());
    hovered_ = target;
  }
  target.borrow_mut()->handle_event(event);
}

}  // namespace mesko::behaviors::event::hit_test
