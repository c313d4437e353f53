// dorvu_gl3::sprite::kind::kinds::solid::SpriteKindSolid: a rectangle of one colour.
#pragma once

#include "engine/render/canvas/SpriteAssets.h"
#include "engine/render/canvas/SpriteKind.h"

namespace dorvu_gl3::sprite::kind::kinds::solid {

// Holds its own vertex array and buffer, plus a fill mode that other solid kinds may share. An
// image style passed to set_style() is ignored, which lets the caller offer any style first and
// replace the kind afterwards.
class SpriteKindSolid final : public SpriteKind {
 public:
  SpriteKindSolid(std::unique_ptr<common::SpriteAssets> assets, SharedFillMode mode, dorvu::Color color);

  void setup() override;
  void activate(std::optional<SharedFillMode>& active) override;
  void set_uniforms(const ImageManager& images) override;
  void draw() override;
  bool is_same_mode(const FillStyleSupported& style) const override;
  bool would_cause_vertex_update(const FillStyleSupported& style) const override;
  void set_style(const FillStyleSupported& style) override;
  void update_vertex_data(const dorvu::Rect& rect, double viewportWidth, double viewportHeight) override;

  const dorvu::Color& color() const { return color_; }
  const common::SpriteAssets& assets() const { return *assets_; }

 private:
  // Deletes its GL objects with the kind, so the context must be current then.
  std::unique_ptr<common::SpriteAssets> assets_;
  SharedFillMode mode_;
  // Read again at each set_uniforms(), so a new value shows at the next draw.
  dorvu::Color color_;
};

}  // namespace dorvu_gl3::sprite::kind::kinds::solid
