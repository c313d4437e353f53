// tintra_behavior::views::view_static::ViewStatic: a stack of views: an optional list (placed by its
// stack layout after the rectangle changed) and an optional hit test that forwards events to the
// list's children. Without a list it lays out nothing, updates nothing and ignores events.
#pragma once

#include <memory>

#include "engine/render/views/HitTestThenForward.h"
#include "engine/render/views/List.h"

namespace tintra_behavior::views::view_static {

class ViewStatic final : public tintra_core::view::View {
 public:
  ViewStatic(std::unique_ptr<tintra_behavior_std::container::list::List> list,
             std::unique_ptr<mesko::behaviors::event::hit_test::HitTestThenForward> hitTest)
      : list_(std::move(list)), hitTest_(std::move(hitTest)) {}

  dorvu::Rect frame() const override { return frame_; }
  void set_frame(const dorvu::Rect& frame) override;
  void update() override;
  void handle_event(const mesko::event::Event& event) override;

  tintra_behavior_std::container::list::List* list() const { return list_.get(); }
  const mesko::behaviors::event::hit_test::HitTestThenForward* hit_test() const { return hitTest_.get(); }
  bool needs_layout() const { return needsLayout_; }

 private:
  dorvu::Rect frame_;
  bool needsRedraw_ = true;
  bool needsLayout_ = true;
  std::unique_ptr<tintra_behavior_std::container::list::List> list_;
  std::unique_ptr<mesko::behaviors::event::hit_test::HitTestThenForward> hitTest_;
};

}  // namespace tintra_behavior::views::view_static
