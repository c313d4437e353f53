// hzx_ui::views::texture::TextureView: a view showing one external rectangle texture over its frame,
// stretched (mode 0) or fitted proportionally (mode 1); before a texture is set it shows its
// sprite's default, opaque black. The last few textures shown keep their registration, so a frame
// loop that cycles through the same pooled textures registers nothing and allocates nothing once
// each texture was seen. GL thread of the tree only.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "engine/render/canvas/Canvas.h"
#include "engine/render/canvas/ImageToken.h"
#include "engine/render/views/View.h"

namespace hzx_ui::views::texture {

class TextureView final : public tintra_core::view::View {
 public:
  explicit TextureView(dorvu::canvas::Canvas canvas);

  dorvu::Rect frame() const override { return frame_; }
  void set_frame(const dorvu::Rect& frame) override;
  void update() override;

  // Shows this texture (name, size in pixels) from the next draw.
  void set_texture(uint32_t texture, double width, double height);
  // Gives the sprite the image fill of the current texture with the current mode.
  void update_fill();
  uint8_t content_scale_mode() const { return mode_; }
  void set_content_scale_mode(uint8_t mode) { mode_ = mode; }

  const dorvu::sprite::Sprite& sprite() const { return *sprite_; }
  bool has_image() const { return bool(token_); }

 private:
  struct Recent {
    uint32_t texture = 0;
    double width = 0, height = 0;
    plyptr::shared::SharedPtr<dorvu::image::Token> token;
  };
  static constexpr std::size_t kRecentTextures = 4;

  dorvu::canvas::Canvas canvas_;
  plyptr::shared::SharedPtr<dorvu::image::Token> token_;
  dorvu::Rect frame_;
  bool needsRedraw_ = true;
  bool needsLayout_ = true;
  std::unique_ptr<dorvu::sprite::Sprite> sprite_;
  uint8_t mode_ = 0;
  std::array<Recent, kRecentTextures> recent_{};
  std::size_t nextRecent_ = 0;
};

}  // namespace hzx_ui::views::texture
