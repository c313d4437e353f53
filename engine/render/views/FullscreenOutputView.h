// hzx_ui::views::fullscreen::FullscreenOutputView: the picture of one fullscreen output: one texture
// over the whole view, fitted proportionally or stretched. Takes no events. GL thread of the tree.
#pragma once

#include "engine/render/canvas/Canvas.h"
#include "engine/render/views/Solo.h"
#include "engine/render/views/TextureView.h"
#include "engine/render/views/TopLevelDraw.h"

namespace hzx_ui::views::fullscreen {

class FullscreenOutputView {
 public:
  FullscreenOutputView();
  ~FullscreenOutputView();

  void set_frame_size(double width, double height);
  void set_scale_factor(double scale) { draw_.set_scale(scale); }
  void set_image(uint32_t texture, double width, double height);
  // The interface's mode: 0 fit proportionally, 1 stretch; anything else stops. The texture view's
  // fill is rebuilt only when its mode changes.
  void set_content_scale_mode(uint8_t mode);
  void draw();

  const plyptr::shared::SharedPtr<texture::TextureView>& texture_view() const { return texture_; }
  const dorvu::canvas::Canvas& canvas() const { return canvas_; }

 private:
  dorvu::canvas::Canvas canvas_;
  dorvu::Rect frame_;
  bool needsRedraw_ = true;
  bool needsLayout_ = true;
  plyptr::shared::SharedPtr<texture::TextureView> texture_;
  tintra_behavior_std::container::solo::Solo solo_;
  hzx_ui::behaviors::top_level::Draw draw_;
};

}  // namespace hzx_ui::views::fullscreen
