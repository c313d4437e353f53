/*
 * Stores image entries by id and binds their textures for drawing. Adding an image yields an id
 * that the lookups and bind() take until remove() frees it. Lookups go through find(), which stops
 * on an unknown id, whereas remove() ignores one. Ids are reused, so an id kept after removal may
 * later name a different image.
 */
#include "engine/render/canvas/ImageManager.h"

#include <string>

#include "engine/render/canvas/CanvasFatal.h"
#include "engine/render/canvas/GLConstants.h"

namespace dorvu_gl3 {

uint32_t ImageManager::add_external(uint32_t texture, double width, double height) {
  // The count is a fresh id only when no id is free; otherwise it could match a live one, as with
  // 0 removed from {0, 1}, where the count is 1.
  uint32_t id = uint32_t(images_.size());
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  }
  ImageEntry entry;
  entry.width = width;
  entry.height = height;
  entry.texture = texture;
  entry.gl = gl_;
  images_.emplace(id, std::move(entry));
  return id;
}

void ImageManager::remove(uint32_t id) {
  auto found = images_.find(id);
  // Returning early also keeps an id from entering the free list twice, which would give two
  // images the same id.
  if (found == images_.end()) return;
  images_.erase(found);
  free_.push_back(id);
}

// The reference is valid until this entry is removed; adding others does not move it.
const ImageEntry& ImageManager::find(uint32_t id, const char* what) const {
  auto found = images_.find(id);
  if (found == images_.end()) {
    dorvu::fatal(std::string("DorvuGL3 ImageManager: ") + what + " called with non-existent image #" + std::to_string(id));
  }
  return found->second;
}

uint8_t ImageManager::get_format(uint32_t id) const { return find(id, "get_format()").format; }

bool ImageManager::get_flipped(uint32_t id) const { return find(id, "get_flipped()").flipped; }

std::pair<double, double> ImageManager::get_size(uint32_t id) const {
  const ImageEntry& entry = find(id, "get_size()");
  return {entry.width, entry.height};
}

void ImageManager::bind(uint32_t id) const {
  const ImageEntry& entry = find(id, "bind()");
  // A self-binding image takes precedence, and its `texture` field is then ignored.
  if (entry.other) {
    entry.other->bind();
    return;
  }
  // Binds to the texture unit active at the time, so the caller selects the unit first.
  entry.gl->borrow()->BindTexture(gl::kTextureRectangle, entry.texture);
}

}  // namespace dorvu_gl3
