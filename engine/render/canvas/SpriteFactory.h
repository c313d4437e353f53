// dorvu_gl3::sprite: the backend's record of one sprite (the viewport size and rectangle its vertex
// data was built for, and its kind) and the factory that builds the record with its vertex data.
#pragma once

#include <memory>

#include "engine/render/canvas/SpriteKind.h"

namespace dorvu_gl3::sprite {

struct SpriteEntry {
  double viewportWidth = 0, viewportHeight = 0;
  dorvu::Rect rect;
  std::unique_ptr<kind::SpriteKind> kind;
  uint8_t flag = 0;
};

namespace factory {

class SpriteFactory {
 public:
  virtual ~SpriteFactory() = default;
  virtual SpriteEntry create(const dorvu::Rect& rect, std::unique_ptr<kind::SpriteKind> kind, double viewportWidth,
                             double viewportHeight) = 0;
};

class SpriteFactoryBasic final : public SpriteFactory {
 public:
  SpriteEntry create(const dorvu::Rect& rect, std::unique_ptr<kind::SpriteKind> kind, double viewportWidth,
                     double viewportHeight) override {
    kind->update_vertex_data(rect, viewportWidth, viewportHeight);
    SpriteEntry entry;
    entry.viewportWidth = viewportWidth;
    entry.viewportHeight = viewportHeight;
    entry.rect = rect;
    entry.kind = std::move(kind);
    return entry;
  }
};

}  // namespace factory
}  // namespace dorvu_gl3::sprite
