/*
 * Copies a sprite's rectangle and style into the record the backend keeps under the same id, then
 * draws from that record. Changes only raise the dirty flag; draw() syncs when it is set and
 * afterwards reads the record, not the sprite's own fields.
 */
#include "engine/render/canvas/Sprite.h"

#include "engine/render/canvas/CanvasFatal.h"
#include "engine/render/canvas/FillStyleSupported.h"

namespace dorvu::sprite {

using dorvu_gl3::supported::fill_style::FillStyleSupported;

Sprite::Sprite(plyptr::shared::SharedPtr<dorvu_gl3::backend::CanvasBackendGL3> backend, uint32_t id)
    : backend_(std::move(backend)), style_(style::Solid{}), id_(id) {}

Sprite::~Sprite() {
  if (backend_) backend_.borrow_mut()->delete_sprite(id_);
}

void Sprite::bring_up_to_date() {
  auto backend = backend_.borrow_mut();
  const FillStyleSupported style = FillStyleSupported::create(style_, backend->images());
  auto* entry = backend->find_sprite(id_);
  if (!entry) fatal("dorvu Sprite: drawn without its entry in the backend");
  bool rebuild = false;
  if (entry->viewportWidth != backend->width() || entry->viewportHeight != backend->height()) {
    entry->viewportWidth = backend->width();
    entry->viewportHeight = backend->height();
    rebuild = true;
  }
  if (entry->rect != rect_) {
    entry->rect = rect_;
    rebuild = true;
  }
  // Has to come before set_style(): the kind compares the new style with the one it still holds.
  if (entry->kind->would_cause_vertex_update(style)) rebuild = true;
  entry->kind->set_style(style);
  if (entry->kind->is_same_mode(style)) {
    if (rebuild) entry->kind->update_vertex_data(entry->rect, entry->viewportWidth, entry->viewportHeight);
  } else {
    // set_style() left the old kind unchanged here, as each kind ignores the other mode's style.
    // The replacement gets its vertices whatever rebuild says.
    entry->kind = backend->create_kind(style);
    entry->kind->update_vertex_data(entry->rect, entry->viewportWidth, entry->viewportHeight);
  }
  dirty_ = false;
}

void Sprite::draw() {
  if (dirty_) bring_up_to_date();
  auto backend = backend_.borrow_mut();
  auto* entry = backend->find_sprite(id_);
  if (!entry) fatal("dorvu Sprite: drawn without its entry in the backend");
  // The negated form also returns when a width or height is NaN.
  if (!(entry->rect.width > 0 && entry->rect.height > 0)) return;
  entry->kind->activate(backend->active_fill_mode());
  entry->kind->set_uniforms(backend->images());
  entry->kind->draw();
}

}  // namespace dorvu::sprite
