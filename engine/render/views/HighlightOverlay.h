// hzx_ui::views::main_preview::output_image::image_highlight::highlight_overlay::container::Container:
// four translucent dark rectangles that dim the part of the overlay frame outside the highlight
// (the area the output image covers). A highlight that is empty or does not overlap the frame dims
// the whole frame.
#pragma once

#include <array>
#include <vector>

#include "engine/render/canvas/Canvas.h"
#include "engine/render/views/ViewDynamic.h"

namespace hzx_ui::views::main_preview::output_image::image_highlight::highlight_overlay::container {

class Container {
 public:
  static constexpr dorvu::Color kDim{0, 0, 0, 0.7f};

  explicit Container(const dorvu::canvas::Canvas& canvas);

  // The rectangles that dim `overlay` outside `highlight`, in the order above, right, below, left
  // (one rectangle, the overlay itself, when nothing of the highlight shows in it).
  static std::vector<dorvu::Rect> dim_rectangles(const dorvu::Rect& overlay, const dorvu::Rect& highlight);
  // Gives the items those rectangles; items left over get the zero rectangle (drawing nothing).
  void update_highlight_rect(const dorvu::Rect& overlay, const dorvu::Rect& highlight);
  void update();

  const std::array<tintra_core::view::SharedView, 4>& items() const { return items_; }

 private:
  static std::size_t compute(const dorvu::Rect& overlay, const dorvu::Rect& highlight, std::array<dorvu::Rect, 4>& out);

  std::array<tintra_core::view::SharedView, 4> items_;
};

}  // namespace hzx_ui::views::main_preview::output_image::image_highlight::highlight_overlay::container
