/*
 * Keeps sprite records by id and turns size and scale into a GL viewport. A new sprite gets its
 * kind from the kind factory, which is handed the shared fill modes, and its record from the
 * sprite factory. An external texture is registered with the image manager and returned as a
 * token, which reaches back here to drop the entry when it dies.
 */
#include "engine/render/canvas/CanvasBackendGL3.h"

#include <cmath>

#include "engine/render/canvas/CanvasFatal.h"
#include "engine/render/canvas/ImageToken.h"

namespace dorvu_gl3::backend {

namespace {

int32_t viewport_pixels(double product) {
  // The open bounds lie one past the int32 range because truncation follows: 2147483647.5 is
  // accepted and becomes 2147483647, while 2147483648.0 stops.
  if (std::isnan(product) || !(product > -2147483649.0 && product < 2147483648.0)) {
    dorvu::fatal("dorvu_gl3 CanvasBackendGL3: the viewport in pixels does not fit a 32-bit integer");
  }
  return int32_t(std::trunc(product));
}

// The token's way back to the backend that registered its image.
class ErasedBackend final : public dorvu::image::ErasedBackendT {
 public:
  // Holding a shared pointer keeps the backend alive for as long as a token still refers to it.
  explicit ErasedBackend(plyptr::shared::SharedPtr<CanvasBackendGL3> backend) : backend_(std::move(backend)) {}
  // This takes an exclusive borrow, so letting go of the last token while the backend is borrowed
  // stops the process.
  void delete_image_erased(uint32_t id) override { backend_.borrow_mut()->images().remove(id); }

 private:
  plyptr::shared::SharedPtr<CanvasBackendGL3> backend_;
};

}  // namespace

CanvasBackendGL3::CanvasBackendGL3(std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> gl)
    : gl_(gl),
      images_(gl),
      spriteFactory_(std::make_unique<sprite::factory::SpriteFactoryBasic>()),
      kindFactory_(std::make_unique<sprite::kind::factory::SpriteKindFactoryBasic>()) {
  update_viewport();
}

void CanvasBackendGL3::update_viewport() {
  // The size and scale setters just store numbers, so call this afterwards for GL to see them. A
  // width of 100.5 points at scale 1.5 is 150.75, giving 150 pixels.
  const int32_t w = viewport_pixels(width_ * scale_);
  const int32_t h = viewport_pixels(height_ * scale_);
  gl_->borrow()->Viewport(0, 0, w, h);
}

std::unique_ptr<sprite::kind::SpriteKind> CanvasBackendGL3::create_kind(
    const supported::fill_style::FillStyleSupported& style) {
  return kindFactory_->create(style, fillModes_, gl_);
}

uint32_t CanvasBackendGL3::add_sprite(const supported::fill_style::FillStyleSupported& style) {
  sprite::SpriteEntry entry = spriteFactory_->create(dorvu::Rect{}, create_kind(style), width_, height_);
  // Live and freed ids together fill 0 to n-1, so the count is unused only when nothing is free.
  // With 0, 1, 2 and 1 deleted, the count is 2, which is taken, so the freed 1 must be used.
  uint32_t id = uint32_t(sprites_.size());
  if (!freeSprites_.empty()) {
    id = freeSprites_.back();
    freeSprites_.pop_back();
  }
  sprites_.emplace(id, std::move(entry));
  return id;
}

void CanvasBackendGL3::delete_sprite(uint32_t id) {
  auto found = sprites_.find(id);
  if (found == sprites_.end()) return;
  sprites_.erase(found);
  freeSprites_.push_back(id);
}

// Map nodes do not move, so the pointer stays valid while other sprites come and go, until this
// one is deleted.
sprite::SpriteEntry* CanvasBackendGL3::find_sprite(uint32_t id) {
  auto found = sprites_.find(id);
  return found == sprites_.end() ? nullptr : &found->second;
}

plyptr::shared::SharedPtr<dorvu::image::Token> CanvasBackendGL3::register_external_texture(
    const plyptr::shared::SharedPtr<CanvasBackendGL3>& self, uint32_t texture, double width, double height) {
  const uint32_t id = self.borrow_mut()->images().add_external(texture, width, height);
  return plyptr::shared::SharedPtr<dorvu::image::Token>::make(std::make_unique<ErasedBackend>(self), id);
}

}  // namespace dorvu_gl3::backend
