// hzx_ui::behaviors::top_level::Draw: the draw behaviour at the top of a view tree. It keeps the
// canvas backend's scale factor and viewport size in step with the tree's host (setting the GL
// viewport only when one of them changed) and, after every draw, forgets the fill mode activated
// last, so the next draw activates its program again.
#pragma once

#include "engine/render/canvas/CanvasBackendGL3.h"
#include "engine/render/views/DrawBehavior.h"

namespace hzx_ui::behaviors::top_level {

class Draw final : public tintra_behavior::behaviors::draw::DrawBehavior {
 public:
  explicit Draw(plyptr::shared::SharedPtr<dorvu_gl3::backend::CanvasBackendGL3> backend)
      : backend_(std::move(backend)) {}

  void set_scale(double scale) {
    auto backend = backend_.borrow_mut();
    if (backend->scale() == scale) return;
    backend->set_scale(scale);
    backend->update_viewport();
  }
  void layout(const dorvu::Rect& frame) override {
    auto backend = backend_.borrow_mut();
    if (backend->width() == frame.width && backend->height() == frame.height) return;
    backend->set_size(frame.width, frame.height);
    backend->update_viewport();
  }
  void post_update() override { backend_.borrow_mut()->forget_active_fill_mode(); }

 private:
  plyptr::shared::SharedPtr<dorvu_gl3::backend::CanvasBackendGL3> backend_;
};

}  // namespace hzx_ui::behaviors::top_level
