/*
 * Creates a sprite in two steps: the backend makes the record, then the Sprite is built from the
 * shared backend and the record's id.
 */
#include "engine/render/canvas/Canvas.h"

#include "engine/render/canvas/FillStyleSupported.h"

namespace dorvu::canvas {

std::unique_ptr<sprite::Sprite> Canvas::create_sprite() const {
  uint32_t id = 0;
  {
    // The inner scope ends this exclusive borrow before the Sprite receives the backend, so a
    // borrow made there cannot conflict with it.
    auto backend = backend_.borrow_mut();
    const auto style = dorvu_gl3::supported::fill_style::FillStyleSupported::create(style::Solid{}, backend->images());
    id = backend->add_sprite(style);
  }
  return std::make_unique<sprite::Sprite>(backend_, id);
}

}  // namespace dorvu::canvas
