/*
 * Shows one texture over a whole output through a canvas of its own. The setters record sizes or
 * pass the picture and its mode to the texture view, and draw then applies a pending layout,
 * updates the texture view and finishes with the top-level draw's post_update. Layout comes first
 * so that the picture is drawn with the current size.
 */
#include "engine/render/views/FullscreenOutputView.h"

#include "engine/render/canvas/CanvasFatal.h"
#include "engine/render/views/ViewTreeGL.h"

namespace hzx_ui::views::fullscreen {

using dorvu_gl3::backend::CanvasBackendGL3;
using plyptr::shared::SharedPtr;

// Members are built in declaration order: the texture view and the top-level draw take the canvas,
// and the container takes the texture view, so canvas_ must stay declared before them.
FullscreenOutputView::FullscreenOutputView()
    : canvas_(SharedPtr<CanvasBackendGL3>::make(std::make_shared<qrvn_gl3_stateful::GL3Stateful>(hzx_ui::make_tree_gl()))),
      texture_(SharedPtr<texture::TextureView>::make(canvas_)),
      solo_(texture_, {}),
      draw_(canvas_.backend()) {}

FullscreenOutputView::~FullscreenOutputView() = default;

void FullscreenOutputView::set_frame_size(double width, double height) {
  const dorvu::Rect frame{0, 0, width, height};
  if (frame == frame_) return;
  frame_ = frame;
  needsLayout_ = true;
}

void FullscreenOutputView::set_image(uint32_t texture, double width, double height) {
  texture_.borrow_mut()->set_texture(texture, width, height);
}

void FullscreenOutputView::set_content_scale_mode(uint8_t mode) {
  uint8_t viewMode = 0;
  switch (mode) {
    case 0: viewMode = 1; break;  // fit proportionally
    case 1: viewMode = 0; break;  // stretch
    default: dorvu::fatal("Unsupported scaling mode sent to FullscreenOutputView");
  }
  auto view = texture_.borrow_mut();
  if (view->content_scale_mode() == viewMode) return;
  view->set_content_scale_mode(viewMode);
  view->update_fill();
}

void FullscreenOutputView::draw() {
  needsRedraw_ = false;
  if (needsLayout_) {
    needsLayout_ = false;
    draw_.layout(frame_);
    solo_.layout(frame_);
  }
  texture_.borrow_mut()->update();
  draw_.post_update();
}

}  // namespace hzx_ui::views::fullscreen
