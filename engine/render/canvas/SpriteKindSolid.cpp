/*
 * Draws a one-colour rectangle as a four-vertex strip of clip-space positions. The colour never
 * enters the buffer: set_uniforms() sends it to the shared program, so recolouring costs no vertex
 * upload. The fill mode must be active before the uniforms are set and the strip is drawn.
 */
#include "engine/render/canvas/SpriteKindSolid.h"

#include "engine/render/canvas/CanvasFatal.h"

namespace dorvu_gl3::sprite::kind::kinds::solid {

SpriteKindSolid::SpriteKindSolid(std::unique_ptr<common::SpriteAssets> assets, SharedFillMode mode, dorvu::Color color)
    : assets_(std::move(assets)), mode_(std::move(mode)), color_(color) {}

void SpriteKindSolid::setup() {
  // The attribute setup that follows refers to whatever array and buffer are bound, so this comes
  // first.
  assets_->bind();
  mode_.borrow_mut()->setup_vertex_attribs();
}

void SpriteKindSolid::activate(std::optional<SharedFillMode>& active) {
  if (active && active->ptr_eq(mode_)) return;
  mode_.borrow_mut()->activate();
  active = mode_;
}

void SpriteKindSolid::set_uniforms(const ImageManager&) {
  auto mode = mode_.borrow_mut();
  // A false key marks the solid mode; an image mode is treated like a missing program.
  auto* program = mode->key() ? nullptr : mode->program();
  if (!program) dorvu::fatal(".set_uniforms() called before .setup()");
  auto location = program->get_uniform_location("solidColor");
  if (!location) dorvu::fatal("Solid Draw Mode shaders do not contain and use solidColor uniform");
  const auto& gl = program->wrapper();
  // Uniform values stay in a program between draws, so a colour it already has need not be sent
  // again.
  if (gl->should_dedupe_uniform(*location, qrvn_gl3_stateful::UniformValue::Float4(color_[0], color_[1], color_[2], color_[3]))) {
    return;
  }
  gl->borrow()->Uniform4f(*location, color_[0], color_[1], color_[2], color_[3]);
}

void SpriteKindSolid::draw() { assets_->draw_strip(); }

bool SpriteKindSolid::is_same_mode(const FillStyleSupported& style) const { return !style.is_image(); }

// Only a switch to an image alters the vertex layout; another colour does not.
bool SpriteKindSolid::would_cause_vertex_update(const FillStyleSupported& style) const { return style.is_image(); }

void SpriteKindSolid::set_style(const FillStyleSupported& style) {
  if (const auto* solid = style.solid()) color_ = solid->color;
}

void SpriteKindSolid::update_vertex_data(const dorvu::Rect& r, double w, double h) {
  // In a 200x100 viewport, a 100x50 rectangle at (50, 0) gives left -0.5, right 0.5, bottom -1 and
  // top 0.
  const float left = to_clip(r.x, w), right = to_clip(r.right(), w);
  const float bottom = to_clip(r.y, h), top = to_clip(r.top(), h);
  // bottom-left, bottom-right, top-left, top-right
  const float data[8] = {left, bottom, right, bottom, left, top, right, top};
  assets_->set_data(data, 8);
}

}  // namespace dorvu_gl3::sprite::kind::kinds::solid
