// hzx_ui::views::main_preview::output_image::OutputImageView: the preview's picture when the preview
// controls are on. Mode 0 shows the synth image fitted into the view, dimming what lies outside
// the part the output image covers (the output image fitted into the displayed synth image,
// centred); mode 1 shows the output image itself, fitted. Work happens only after the frame or the
// images changed. GL thread of the tree only.
#pragma once

#include <optional>

#include "engine/render/views/HighlightOverlay.h"
#include "engine/render/views/TextureView.h"

namespace hzx_ui::views::main_preview::output_image {

struct ImageRef {
  uint32_t texture = 0;
  double width = 0, height = 0;
};

class OutputImageView final : public tintra_core::view::View {
 public:
  explicit OutputImageView(const dorvu::canvas::Canvas& canvas);

  dorvu::Rect frame() const override { return frame_; }
  void set_frame(const dorvu::Rect& frame) override;
  void update() override;

  void set_synth_image(ImageRef image) {
    synth_ = image;
    imagesChanged_ = true;
  }
  void set_output_image(ImageRef image) {
    output_ = image;
    imagesChanged_ = true;
  }
  uint8_t mode() const { return mode_; }
  // The preview-mode button: between the synth image with its overlay and the output image.
  void toggle_mode() {
    mode_ = mode_ == 0 ? 1 : 0;
    imagesChanged_ = true;
  }

  // The output image's area inside the displayed synth image (mode 0), centred in `frame`.
  static dorvu::Rect highlight_for(const dorvu::Rect& frame, const ImageRef& synth, const ImageRef& output);

  const dorvu::Rect& highlight() const { return highlight_; }
  const image_highlight::highlight_overlay::container::Container& overlay() const { return overlay_; }
  const texture::TextureView& texture_view() const { return texture_; }

 private:
  dorvu::Rect highlight_;
  bool highlightChanged_ = false;
  dorvu::Rect overlayFrame_;
  bool overlayFrameChanged_ = false;
  image_highlight::highlight_overlay::container::Container overlay_;
  texture::TextureView texture_;
  dorvu::Rect contentFrame_;
  bool contentFrameChanged_ = false;
  std::optional<ImageRef> synth_;
  std::optional<ImageRef> output_;
  uint8_t mode_ = 0;
  dorvu::Rect frame_;
  bool imagesChanged_ = false;
  bool frameChanged_ = false;
};

}  // namespace hzx_ui::views::main_preview::output_image
