// dorvu_gl3::sprite::kind::SpriteKind: what one sprite entry draws with (solid or image): its
// vertex array and buffer, its shared fill mode and the style data it needs for uniforms.
// GL thread of the backend only.
#pragma once

#include <optional>

#include "engine/render/canvas/CanvasTypes.h"
#include "engine/render/canvas/FillModeFactory.h"
#include "engine/render/canvas/FillStyleSupported.h"
#include "engine/render/canvas/ImageManager.h"

namespace dorvu_gl3::sprite::kind {

using fill_mode::factory::SharedFillMode;
using supported::fill_style::FillStyleSupported;

class SpriteKind {
 public:
  virtual ~SpriteKind() = default;
  // Binds the vertex array and buffer and sets the fill mode's attributes up (once, by the factory).
  virtual void setup() = 0;
  // Makes this kind's fill mode the active one unless it is already.
  virtual void activate(std::optional<SharedFillMode>& active) = 0;
  virtual void set_uniforms(const ImageManager& images) = 0;
  virtual void draw() = 0;
  virtual bool is_same_mode(const FillStyleSupported& style) const = 0;
  virtual bool would_cause_vertex_update(const FillStyleSupported& style) const = 0;
  virtual void set_style(const FillStyleSupported& style) = 0;
  virtual void update_vertex_data(const dorvu::Rect& rect, double viewportWidth, double viewportHeight) = 0;
};

// A point of the viewport (points) in clip space; a dimension that is not positive gives 0.
inline float to_clip(double value, double extent) { return extent > 0 ? float(2.0 * value / extent - 1.0) : 0.0f; }

}  // namespace dorvu_gl3::sprite::kind
