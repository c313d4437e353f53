// dorvu::canvas::Canvas: the 2-D canvas a view tree draws its sprites on; a shared pointer to the
// tree's backend. GL thread of the backend only.
#pragma once

#include <memory>

#include "engine/render/canvas/CanvasBackendGL3.h"
#include "engine/render/canvas/Sprite.h"

namespace dorvu::canvas {

class Canvas {
 public:
  explicit Canvas(plyptr::shared::SharedPtr<dorvu_gl3::backend::CanvasBackendGL3> backend)
      : backend_(std::move(backend)) {}

  // A sprite at (0, 0, 0, 0), solid opaque black, dirty; its record already exists with a ready kind.
  std::unique_ptr<sprite::Sprite> create_sprite() const;

  const plyptr::shared::SharedPtr<dorvu_gl3::backend::CanvasBackendGL3>& backend() const { return backend_; }

 private:
  plyptr::shared::SharedPtr<dorvu_gl3::backend::CanvasBackendGL3> backend_;
};

}  // namespace dorvu::canvas
