/*
 * Turns a texture name and size into a registered token, gives it to the sprite as its fill and
 * draws the sprite on update. A changed frame waits for the next update, while a new texture
 * reaches the sprite at once.
 */
#include "engine/render/views/TextureView.h"

namespace hzx_ui::views::texture {

TextureView::TextureView(dorvu::canvas::Canvas canvas) : canvas_(std::move(canvas)), sprite_(canvas_.create_sprite()) {}

void TextureView::set_frame(const dorvu::Rect& frame) {
  if (frame == frame_) return;
  frame_ = frame;
  needsLayout_ = true;
}

void TextureView::set_texture(uint32_t texture, double width, double height) {
  if (token_) {
    // The texture already shown: the sprite is up to date.
    for (const Recent& r : recent_) {
      if (r.token && r.token.ptr_eq(token_) && r.texture == texture && r.width == width && r.height == height) return;
    }
  }
  plyptr::shared::SharedPtr<dorvu::image::Token> token;
  // A hit needs the name and both sizes to match, so a known name at another size is registered
  // afresh.
  for (const Recent& r : recent_) {
    if (r.token && r.texture == texture && r.width == width && r.height == height) token = r.token;
  }
  if (!token) {
    token = dorvu_gl3::backend::CanvasBackendGL3::register_external_texture(canvas_.backend(), texture, width, height);
    // The oldest registration makes room; its entry goes once no sprite shows it.
    recent_[nextRecent_] = Recent{texture, width, height, token};
    // Slots are filled 0, 1, 2, 3, then 0 again, by order of registration, not of last use.
    nextRecent_ = (nextRecent_ + 1) % kRecentTextures;
  }
  token_ = std::move(token);
  update_fill();
}

void TextureView::update_fill() {
  if (!token_) return;
  // The mode is read here, so a changed mode has no effect until this runs.
  sprite_->set_style(dorvu::style::Image{token_, std::nullopt, dorvu::style::ImageScaling(mode_)});
}

void TextureView::update() {
  needsRedraw_ = false;
  if (needsLayout_) {
    needsLayout_ = false;
    sprite_->set_rect(frame_);
  }
  sprite_->draw();
}

}  // namespace hzx_ui::views::texture
