/*
 * Shows the synth or the output image fitted into the frame, with an overlay around the area the
 * output covers. Setters leave flags, and update carries each change down in turn: frame to
 * content frame, images to texture and highlight, content frame to texture and overlay. A stage
 * raises the next flag only when its value really changed.
 */
#include "engine/render/views/OutputImageView.h"

#include <algorithm>

namespace hzx_ui::views::main_preview::output_image {

namespace {
// A zero image size gives scale 0 and so an empty highlight, instead of a division by zero.
double ratio(double a, double b) { return b != 0 ? a / b : 0.0; }
}  // namespace

OutputImageView::OutputImageView(const dorvu::canvas::Canvas& canvas) : overlay_(canvas), texture_(canvas) {
  texture_.set_content_scale_mode(1);
  texture_.update_fill();
  overlay_.update_highlight_rect(overlayFrame_, highlight_);
}

void OutputImageView::set_frame(const dorvu::Rect& frame) {
  if (frame == frame_) return;
  frame_ = frame;
  frameChanged_ = true;
}

// Fits the synth image into the frame, then the output into that fitted size, and centres the
// result. Frame 800 x 600 at the origin with synth 1920 x 1080 gives 800 x 450; an output of 1080
// x 1080 then becomes 450 x 450 at (175, 75).
dorvu::Rect OutputImageView::highlight_for(const dorvu::Rect& frame, const ImageRef& synth, const ImageRef& output) {
  const double s1 = std::min(ratio(frame.width, synth.width), ratio(frame.height, synth.height));
  const double dw = synth.width * s1, dh = synth.height * s1;
  const double s2 = std::min(ratio(dw, output.width), ratio(dh, output.height));
  const double hw = output.width * s2, hh = output.height * s2;
  return {frame.x + (frame.width - hw) / 2.0, frame.y + (frame.height - hh) / 2.0, hw, hh};
}

void OutputImageView::update() {
  if (frameChanged_) {
    frameChanged_ = false;
    if (contentFrame_ != frame_) {
      contentFrame_ = frame_;
      contentFrameChanged_ = true;
    }
  }
  if (imagesChanged_) {
    imagesChanged_ = false;
    if (mode_ == 1) {
      // If the image for the current mode is not set, the texture keeps what it had.
      if (output_) texture_.set_texture(output_->texture, output_->width, output_->height);
    } else if (synth_) {
      texture_.set_texture(synth_->texture, synth_->width, synth_->height);
      if (output_) {
        const dorvu::Rect highlight = highlight_for(frame_, *synth_, *output_);
        if (highlight != highlight_) {
          highlight_ = highlight;
          highlightChanged_ = true;
        }
      }
    }
  }
  if (contentFrameChanged_) {
    contentFrameChanged_ = false;
    if (overlayFrame_ != contentFrame_) {
      overlayFrame_ = contentFrame_;
      overlayFrameChanged_ = true;
    }
    texture_.set_frame(contentFrame_);
  }
  texture_.update();
  if (highlightChanged_) {
    highlightChanged_ = false;
    overlay_.update_highlight_rect(overlayFrame_, highlight_);
  }
  if (overlayFrameChanged_) {
    overlayFrameChanged_ = false;
    overlay_.update_highlight_rect(overlayFrame_, highlight_);
  }
  overlay_.update();
}

}  // namespace hzx_ui::views::main_preview::output_image
