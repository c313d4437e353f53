// dorvu::sprite::Sprite: an axis-aligned rectangle filled with a colour or an image, owned by the
// view that draws it. Changing the rectangle or the style marks it dirty; the next draw brings the
// backend's record up to date (vertex data only when the rectangle, the viewport or a
// vertex-relevant part of the style changed; a new kind only between solid and image) and draws
// it. A sprite with an empty rectangle draws nothing. Releasing it removes its record and lets go
// of its image token. The backend's GL thread only.
#pragma once

#include "engine/render/canvas/CanvasBackendGL3.h"
#include "engine/render/canvas/CanvasTypes.h"

namespace dorvu::sprite {

class Sprite {
 public:
  Sprite(plyptr::shared::SharedPtr<dorvu_gl3::backend::CanvasBackendGL3> backend, uint32_t id);
  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  const Rect& rect() const { return rect_; }
  void set_rect(const Rect& rect) {
    rect_ = rect;
    dirty_ = true;
  }
  const FillStyle& style() const { return style_; }
  // The previous style (and an image token it held) is released here.
  void set_style(FillStyle style) {
    style_ = std::move(style);
    dirty_ = true;
  }
  void mark_dirty() { dirty_ = true; }
  bool is_dirty() const { return dirty_; }
  uint32_t id() const { return id_; }

  void draw();

 private:
  void bring_up_to_date();

  plyptr::shared::SharedPtr<dorvu_gl3::backend::CanvasBackendGL3> backend_;
  Rect rect_;
  FillStyle style_;
  uint32_t id_;
  bool dirty_ = true;
};

}  // namespace dorvu::sprite
