// tintra_behavior::behaviors::event::EventBehavior: how a composable view reacts to an event, given
// its frame and its children (none without a container).
#pragma once

#include "engine/render/views/View.h"

namespace tintra_behavior::behaviors::event {

class EventBehavior {
 public:
  virtual ~EventBehavior() = default;
  virtual void handle_event(const mesko::event::Event& event, const dorvu::Rect& frame,
                            const tintra_core::view::Children* children) = 0;
};

}  // namespace tintra_behavior::behaviors::event
