// tintra_core::view::View: the protocol every view of the toolkit follows. Views are shared through
// SharedView; a parent borrows a child exclusively to update it or hand it an event, and reads its
// frame under a shared borrow while hit testing. One thread at a time: the thread drawing the tree.
#pragma once

#include <optional>
#include <vector>

#include "engine/render/canvas/CanvasTypes.h"
#include "engine/render/canvas/SharedPtr.h"
#include "engine/render/views/Event.h"

namespace tintra_core::view {

class View {
 public:
  virtual ~View() = default;
  virtual dorvu::Rect frame() const = 0;
  // Stores a rectangle that differs from the current one and marks the view for layout; an equal
  // rectangle changes nothing.
  virtual void set_frame(const dorvu::Rect& frame) = 0;
  // Once per draw of the tree: pending layout, then drawing.
  virtual void update() = 0;
  virtual void handle_event(const mesko::event::Event&) {}
  virtual std::optional<double> desired_height() const { return std::nullopt; }
  virtual std::optional<double> desired_width() const { return std::nullopt; }
};

using SharedView = plyptr::shared::SharedPtr<View>;
using Children = std::vector<SharedView>;

}  // namespace tintra_core::view
