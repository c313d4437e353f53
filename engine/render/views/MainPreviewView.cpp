/*
 * Builds the small view tree of the preview and runs it from draw. Each draw first empties the
 * mailbox into the hit test, then applies a pending layout, then updates the children in order, so
 * a click handled in this pass can already change the picture drawn by it. The content is either
 * an output-image view or a plain texture view, fixed at construction, and the image setters must
 * be called with the same choice.
 */
#include "engine/render/views/MainPreviewView.h"

#include "engine/render/canvas/CanvasFatal.h"
#include "engine/render/views/Button.h"
#include "engine/render/views/OutputImageView.h"
#include "engine/render/views/TextureView.h"
#include "engine/render/views/ViewStatic.h"
#include "engine/render/views/ViewTreeGL.h"

namespace hzx_ui::views::main_preview {

using dorvu_gl3::backend::CanvasBackendGL3;
using output_image::OutputImageView;
using plyptr::shared::SharedPtr;
using texture::TextureView;

namespace {

SharedPtr<CanvasBackendGL3> new_backend() {
  return SharedPtr<CanvasBackendGL3>::make(std::make_shared<qrvn_gl3_stateful::GL3Stateful>(hzx_ui::make_tree_gl()));
}

SharedPtr<OutputImageView> output_image_view(const tintra_core::view::SharedView& content) {
  auto view = content.downcast<OutputImageView>();
  if (!view) dorvu::fatal("MainPreviewView: the content is not an output-image view");
  return view;
}

SharedPtr<TextureView> texture_view(const tintra_core::view::SharedView& content) {
  auto view = content.downcast<TextureView>();
  if (!view) dorvu::fatal("MainPreviewView: the content is not a texture view");
  return view;
}

}  // namespace

MainPreviewView::MainPreviewView(EventMailbox mailbox, EventSender sender, bool withControls)
    : mailbox_(std::move(mailbox)), sender_(std::move(sender)), canvas_(new_backend()), draw_(canvas_.backend()) {
  pending_.reserve(kMailboxCapacity);
  if (withControls) {
    content_ = SharedPtr<OutputImageView>::make(canvas_);
  } else {
    content_ = SharedPtr<TextureView>::make(canvas_);
  }

  auto list = std::make_unique<tintra_behavior_std::container::list::List>(
      tintra_behavior_std::container::list::Direction::Horizontal, 36.0, std::array<double, 4>{5, 5, 5, 5});
  auto buttonSprite = canvas_.create_sprite();
  buttonSprite->set_style(dorvu::style::Solid{{0.5f, 0.5f, 0.5f, 1}});
  tintra_core::view::SharedView content = content_;
  // The button has no desired size, so the list gives it the default width of 36. In a bar 42 high
  // with paddings of 5 its height is 42 - 5 - 5 = 32.
  button_ = SharedPtr<mesko::views::button::Button>::make(
      std::nullopt, std::move(buttonSprite), true,
      // The preview-mode action: between the synth image with its overlay and the output image.
      [content](const mesko::event::Event&) { output_image_view(content).borrow_mut()->toggle_mode(); });
  list->add(button_);
  bar_ = SharedPtr<tintra_behavior::views::view_static::ViewStatic>::make(
      std::move(list), std::make_unique<mesko::behaviors::event::hit_test::HitTestThenForward>());

  children_.push_back(content_);
  // Last in the list means drawn over the content and hit first. Without controls the bar and
  // button still exist but are neither drawn nor given events.
  if (withControls) children_.push_back(bar_);
}

MainPreviewView::~MainPreviewView() = default;

void MainPreviewView::set_frame_size(double width, double height) {
  const dorvu::Rect frame{0, 0, width, height};
  if (frame == frame_) return;
  frame_ = frame;
  needsLayout_ = true;
}

void MainPreviewView::set_synth_image(uint32_t texture, double width, double height, bool withControls) {
  // A flag that differs from the one given at construction makes the downcast fail, which is
  // fatal.
  if (!withControls) {
    texture_view(content_).borrow_mut()->set_texture(texture, width, height);
    return;
  }
  output_image_view(content_).borrow_mut()->set_synth_image({texture, width, height});
}

void MainPreviewView::set_output_image(uint32_t texture, double width, double height, bool withControls) {
  if (!withControls) return;
  output_image_view(content_).borrow_mut()->set_output_image({texture, width, height});
}

void MainPreviewView::handle_pending_events() {
  mailbox_.fetch_all(pending_);
  for (const EventRecord& record : pending_) {
    // Codes 3 and 4 would become Enter and Leave, which the hit test drops because they have no
    // position.
    const auto kind = mesko::event::MouseEvent::Kind(record.code);
    hitTest_.handle_event(mesko::event::Event::make(kind, record.x, record.y), frame_, &children_);
  }
  // Clearing keeps the reserved storage for the next draw.
  pending_.clear();
}

void MainPreviewView::draw() {
  handle_pending_events();
  needsRedraw_ = false;
  if (needsLayout_) {
    needsLayout_ = false;
    draw_.layout(frame_);
    content_.borrow_mut()->set_frame(frame_);
    bar_.borrow_mut()->set_frame({frame_.x, frame_.y, frame_.width, kControlBarHeight});
  }
  for (const auto& child : children_) child.borrow_mut()->update();
  draw_.post_update();
}

}  // namespace hzx_ui::views::main_preview
