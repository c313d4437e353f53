// dorvu_gl3::ImageManager: the images one canvas backend can draw, by id. Ids stay dense from 0: a
// new entry takes the most recently freed id, else the number of entries. An external texture
// belongs to its caller and is never deleted here. GL thread of the backend only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/render/gl3/GL3Stateful.h"

namespace dorvu_gl3 {

// An image of a kind that binds and releases itself (none is made in this system).
class SelfBindingImage {
 public:
  virtual ~SelfBindingImage() = default;
  virtual void bind() = 0;
};

struct ImageEntry {
  double width = 0, height = 0;  // pixels
  uint32_t texture = 0;          // external rectangle texture (when `other` is empty)
  std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> gl;
  std::unique_ptr<SelfBindingImage> other;
  bool flipped = false;
  uint8_t format = 0;  // non-zero: the image carries alpha
};

class ImageManager {
 public:
  explicit ImageManager(std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> gl) : gl_(std::move(gl)) {}

  uint32_t add_external(uint32_t texture, double width, double height);
  void remove(uint32_t id);
  bool contains(uint32_t id) const { return images_.count(id) != 0; }
  std::size_t size() const { return images_.size(); }

  // Each stops the process, naming the id, when it is not registered.
  uint8_t get_format(uint32_t id) const;
  bool get_flipped(uint32_t id) const;
  std::pair<double, double> get_size(uint32_t id) const;
  void bind(uint32_t id) const;

 private:
  const ImageEntry& find(uint32_t id, const char* what) const;

  std::shared_ptr<qrvn_gl3_stateful::GL3Stateful> gl_;
  std::map<uint32_t, ImageEntry> images_;
  std::vector<uint32_t> free_;
};

}  // namespace dorvu_gl3
