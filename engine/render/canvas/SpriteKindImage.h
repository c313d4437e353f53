// dorvu_gl3::sprite::kind::kinds::image::SpriteKindImage: a rectangle showing (part of) an image,
// stretched over the sprite or fitted proportionally and centred in it.
#pragma once

#include "engine/render/canvas/SpriteAssets.h"
#include "engine/render/canvas/SpriteKind.h"

namespace dorvu_gl3::sprite::kind::kinds::image {

// Each instance has its own vertex array and buffer, while the fill mode may be shared with other
// image kinds. Calls that take a style accept a solid one too: it reports a mode change and leaves
// the stored fill alone.
class SpriteKindImage final : public SpriteKind {
 public:
  SpriteKindImage(std::unique_ptr<common::SpriteAssets> assets, SharedFillMode mode,
                  const supported::fill_style::ImageFill& fill);

  void setup() override;
  void activate(std::optional<SharedFillMode>& active) override;
  void set_uniforms(const ImageManager& images) override;
  void draw() override;
  bool is_same_mode(const FillStyleSupported& style) const override;
  bool would_cause_vertex_update(const FillStyleSupported& style) const override;
  void set_style(const FillStyleSupported& style) override;
  void update_vertex_data(const dorvu::Rect& rect, double viewportWidth, double viewportHeight) override;

  const supported::fill_style::ImageFill& fill() const { return fill_; }
  const common::SpriteAssets& assets() const { return *assets_; }

 private:
  // Sole owner; destroying the kind deletes the GL objects, so that needs the context current.
  std::unique_ptr<common::SpriteAssets> assets_;
  // Compared by identity in activate(), not by content.
  SharedFillMode mode_;
  // Its placement values reach the buffer only when update_vertex_data() runs.
  supported::fill_style::ImageFill fill_;
};

}  // namespace dorvu_gl3::sprite::kind::kinds::image
