// tintra_behavior::views::view_dynamic::ViewDynamic: a view composed of an optional container of
// children, an optional draw behaviour and an optional event behaviour. Layout runs only after its
// rectangle changed; children are updated between the behaviour's update and post_update.
#pragma once

#include <memory>

#include "engine/render/views/Container.h"
#include "engine/render/views/DrawBehavior.h"
#include "engine/render/views/EventBehavior.h"

namespace tintra_behavior::views::view_dynamic {

class ViewDynamic final : public tintra_core::view::View {
 public:
  ViewDynamic(std::unique_ptr<tintra_behavior_std::container::Container> container,
              std::unique_ptr<behaviors::draw::DrawBehavior> draw,
              std::unique_ptr<behaviors::event::EventBehavior> events)
      : container_(std::move(container)), draw_(std::move(draw)), events_(std::move(events)) {}

  dorvu::Rect frame() const override { return frame_; }
  void set_frame(const dorvu::Rect& frame) override;
  void update() override;
  void handle_event(const mesko::event::Event& event) override;
  std::optional<double> desired_height() const override;
  std::optional<double> desired_width() const override;

  behaviors::draw::DrawBehavior* draw_behavior() const { return draw_.get(); }
  bool needs_layout() const { return needsLayout_; }

 private:
  dorvu::Rect frame_;
  bool needsRedraw_ = true;
  bool needsLayout_ = true;
  std::unique_ptr<tintra_behavior_std::container::Container> container_;
  std::unique_ptr<behaviors::draw::DrawBehavior> draw_;
  std::unique_ptr<behaviors::event::EventBehavior> events_;
};

}  // namespace tintra_behavior::views::view_dynamic
