/*
 * Dims what surrounds a highlight with up to four rectangles that do not overlap, since two
 * translucent layers would look darker where they met. The geometry is worked out by compute,
 * shared by the vector form and the form that moves the four fixed views. Moving them draws
 * nothing; update does that.
 */
#include "engine/render/views/HighlightOverlay.h"

#include <algorithm>

#include "engine/render/views/FillFrame.h"

namespace hzx_ui::views::main_preview::output_image::image_highlight::highlight_overlay::container {

using tintra_behavior::views::view_dynamic::ViewDynamic;

Container::Container(const dorvu::canvas::Canvas& canvas) {
  for (auto& item : items_) {
    auto sprite = canvas.create_sprite();
    sprite->set_style(dorvu::style::Solid{kDim});
    item = plyptr::shared::SharedPtr<ViewDynamic>::make(
        nullptr, std::make_unique<mesko::behaviors::draw::fill::FillFrame>(std::move(sprite)), nullptr);
  }
}

std::size_t Container::compute(const dorvu::Rect& o, const dorvu::Rect& h, std::array<dorvu::Rect, 4>& out) {
  const bool empty = h.width <= 0 || h.height <= 0 || o.width <= 0 || o.height <= 0;
  const bool apart = h.right() <= o.x || h.x >= o.right() || h.top() <= o.y || h.y >= o.top();
  if (empty || apart) {
    out[0] = o;
    return 1;
  }
  std::size_t count = 0;
  // The side rectangles span only the part of the highlight's height that lies within the overlay,
  // so they neither stick out of it nor run into the strips above and below.
  const double top = std::min(h.top(), o.top());
  const double bottom = std::max(h.y, o.y);
  // For overlay {0, 0, 100, 100} and highlight {20, 30, 50, 40}: above {0, 70, 100, 30}, right
  // {70, 30, 30, 40}, below {0, 0, 100, 30}, left {0, 30, 20, 40}. A highlight covering the whole
  // overlay gives none.
  if (h.top() < o.top()) out[count++] = {o.x, h.top(), o.width, o.top() - h.top()};
  if (h.right() < o.right()) out[count++] = {h.right(), bottom, o.right() - h.right(), top - bottom};
  if (h.y > o.y) out[count++] = {o.x, o.y, o.width, h.y - o.y};
  if (h.x > o.x) out[count++] = {o.x, bottom, h.x - o.x, top - bottom};
  return count;
}

std::vector<dorvu::Rect> Container::dim_rectangles(const dorvu::Rect& overlay, const dorvu::Rect& highlight) {
  std::array<dorvu::Rect, 4> rects{};
  const std::size_t count = compute(overlay, highlight, rects);
  return std::vector<dorvu::Rect>(rects.begin(), rects.begin() + std::ptrdiff_t(count));
}

void Container::update_highlight_rect(const dorvu::Rect& overlay, const dorvu::Rect& highlight) {
  std::array<dorvu::Rect, 4> rects{};  // on the stack: nothing allocated per call
  const std::size_t count = compute(overlay, highlight, rects);
  // All four views are set on each call, so no rectangle from an earlier highlight remains.
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i].borrow_mut()->set_frame(i < count ? rects[i] : dorvu::Rect{});
}

void Container::update() {
  for (auto& item : items_) item.borrow_mut()->update();
}

}  // namespace hzx_ui::views::main_preview::output_image::image_highlight::highlight_overlay::container
