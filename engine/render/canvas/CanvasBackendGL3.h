// dorvu_gl3::backend::CanvasBackendGL3: the canvas backend of one view tree over an OpenGL 3.2 core
// context: the images it can draw, its sprites' GL records, the shared fill modes, the viewport
// (points and scale factor) and the fill mode activated last in the current draw. Everything runs
// on the one thread that holds the tree's context; nothing here is locked.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/canvas/FillModeFactory.h"
#include "engine/render/canvas/ImageManager.h"
#include "engine/render/canvas/SharedPtr.h"
#include "engine/render/canvas/SpriteFactory.h"
#include "engine/render/canvas/SpriteKindFactory.h"

namespace dorvu::image {
class Token;
}

namespace dorvu_gl3::backend {

class CanvasBackendGL3 {
 public:
  // Empty managers, no active fill mode, scale 1, 0 x 0 points; sets that viewport.
  explicit CanvasBackendGL3(std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> gl);

  // glViewport(0, 0, width x scale, height x scale), truncated; a product that is NaN or does not fit
  // a signed 32-bit integer stops the process.
  void update_viewport();
  double scale() const { return scale_; }
  double width() const { return width_; }
  double height() const { return height_; }
  void set_scale(double scale) { scale_ = scale; }
  void set_size(double width, double height) {
    width_ = width;
    height_ = height;
  }

  // A new sprite record for `style` at the zero rectangle; answers its id (dense from 0, recycled).
  uint32_t add_sprite(const supported::fill_style::FillStyleSupported& style);
  // Removes the record (its vertex array and buffer go); an id not present is ignored.
  void delete_sprite(uint32_t id);
  sprite::SpriteEntry* find_sprite(uint32_t id);
  // A kind for the style, set up, from the backend's factories.
  std::unique_ptr<sprite::kind::SpriteKind> create_kind(const supported::fill_style::FillStyleSupported& style);
  std::size_t sprite_count() const { return sprites_.size(); }

  ImageManager& images() { return images_; }
  const ImageManager& images() const { return images_; }
  std::optional<fill_mode::factory::SharedFillMode>& active_fill_mode() { return activeFillMode_; }
  void forget_active_fill_mode() { activeFillMode_.reset(); }
  const std::shared_ptr<qrvn_gl3_stateful::GL3Stateful>& gl() const { return gl_; }
  std::size_t fill_modes_built() const { return fillModes_.cached(); }

  // Registers an external rectangle texture (the caller keeps it) and answers the token whose last
  // release removes the entry again. `self` is this backend's own shared pointer, not borrowed.
  static plyptr::shared::SharedPtr<dorvu::image::Token> register_external_texture(
      const plyptr::shared::SharedPtr<CanvasBackendGL3>& self, uint32_t texture, double width, double height);

 private:
  std::optional<fill_mode::factory::SharedFillMode> activeFillMode_;
  fill_mode::factory::caching::FillModeFactoryCaching fillModes_;
  std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> gl_;
  ImageManager images_;
  double scale_ = 1, width_ = 0, height_ = 0;
  std::unique_ptr<sprite::factory::SpriteFactory> spriteFactory_;
  std::unique_ptr<sprite::kind::factory::SpriteKindFactory> kindFactory_;
  std::map<uint32_t, sprite::SpriteEntry> sprites_;
  std::vector<uint32_t> freeSprites_;
};

}  // namespace dorvu_gl3::backend
