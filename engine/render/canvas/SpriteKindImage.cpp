/*
 * Draws an image rectangle as a four-vertex strip that carries clip-space positions and texture
 * coordinates. Placement and the source area are baked into the buffer by update_vertex_data(),
 * while the texture and alpha switch are applied by set_uniforms(). For a draw, activate() comes
 * first, then set_uniforms(), then draw().
 */
#include "engine/render/canvas/SpriteKindImage.h"

#include <algorithm>

#include "engine/render/canvas/CanvasFatal.h"
#include "engine/render/canvas/GLConstants.h"

namespace dorvu_gl3::sprite::kind::kinds::image {

SpriteKindImage::SpriteKindImage(std::unique_ptr<common::SpriteAssets> assets, SharedFillMode mode,
                                 const supported::fill_style::ImageFill& fill)
    : assets_(std::move(assets)), mode_(std::move(mode)), fill_(fill) {}

void SpriteKindImage::setup() {
  // Attribute setup records the buffer bound at that moment into the bound vertex array, so both
  // are bound first.
  assets_->bind();
  mode_.borrow_mut()->setup_vertex_attribs();
}

void SpriteKindImage::activate(std::optional<SharedFillMode>& active) {
  // Kinds that share this mode skip the switch when one of them has just activated it.
  if (active && active->ptr_eq(mode_)) return;
  mode_.borrow_mut()->activate();
  active = mode_;
}

void SpriteKindImage::set_uniforms(const ImageManager& images) {
  auto mode = mode_.borrow_mut();
  // A true key marks the image mode; a solid mode counts as having no program here.
  auto* program = mode->key() ? mode->program() : nullptr;
  if (!program) dorvu::fatal(".set_uniforms() called before .setup()");
  // Unit 0 is selected before the bind because the sampler "tex" is pointed at 0 below.
  program->wrapper()->ActiveTexture(gl::kTexture0);
  images.bind(fill_.image);
  if (program->set_uniform1i_named("tex", 0)) dorvu::fatal("No uniform named tex in Image Fill Mode shader");
  if (program->set_uniform1i_named("use_alpha", fill_.use_alpha ? 1 : 0)) {
    dorvu::fatal("No uniform named use_alpha in Image Fill Mode shader");
  }
}

void SpriteKindImage::draw() { assets_->draw_strip(); }

bool SpriteKindImage::is_same_mode(const FillStyleSupported& style) const { return style.is_image(); }

bool SpriteKindImage::would_cause_vertex_update(const FillStyleSupported& style) const {
  const auto* other = style.image();
  if (!other) return true;
  // A change of use_alpha needs no new vertices, as it reaches the shader as a uniform.
  return other->stretch != fill_.stretch || other->source != fill_.source;
}

void SpriteKindImage::set_style(const FillStyleSupported& style) {
  if (const auto* other = style.image()) fill_ = *other;
}

void SpriteKindImage::update_vertex_data(const dorvu::Rect& r, double w, double h) {
  const dorvu::Rect& s = fill_.source;
  const float s0 = float(s.x), s1 = float(s.x + s.width);
  float tBottom = float(s.y), tTop = float(s.y + s.height);
  if (fill_.flipped) std::swap(tBottom, tTop);

  dorvu::Rect quad = r;
  if (!fill_.stretch) {
    const double kx = s.width != 0 ? r.width / s.width : 0.0;
    const double ky = s.height != 0 ? r.height / s.height : 0.0;
    // The smaller scale keeps the whole source inside the rectangle. A 200x100 source in a 100x100
    // rectangle at the origin gives scales 0.5 and 1, so the quad is 100x50 with y 25. In a
    // 200x200 viewport it spans -1 to 0 across and -0.75 to -0.25 upwards.
    const double k = std::min(kx, ky);
    quad.width = s.width * k;
    quad.height = s.height * k;
    quad.x = r.x + (r.width - quad.width) / 2.0;
    quad.y = r.y + (r.height - quad.height) / 2.0;
  }
  const float left = to_clip(quad.x, w), right = to_clip(quad.right(), w);
  const float bottom = to_clip(quad.y, h), top = to_clip(quad.top(), h);
  // bottom-left, bottom-right, top-left, top-right; x, y, s, t each
  const float data[16] = {left, bottom, s0, tBottom, right, bottom, s1, tBottom,
                          left, top,    s0, tTop,    right, top,    s1, tTop};
  assets_->set_data(data, 16);
}

}  // namespace dorvu_gl3::sprite::kind::kinds::image
