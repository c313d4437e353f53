// dorvu::image::Token: the shared handle on one image registered with a canvas backend. Sprites
// whose style shows the image hold the token; when its last holder lets go, the image's entry is
// removed from the backend and its id recycled. The backend is reached through the erased
// interface, so the token does not know the backend's type. GL thread of the backend only.
#pragma once

#include <cstdint>
#include <memory>

namespace dorvu::image {

class ErasedBackendT {
 public:
  virtual ~ErasedBackendT() = default;
  // Removes the image entry with this id and frees the id; an id not present is ignored.
  virtual void delete_image_erased(uint32_t id) = 0;
};

class Token {
 public:
  Token(std::unique_ptr<ErasedBackendT> backend, uint32_t id) : backend_(std::move(backend)), id_(id) {}
  ~Token() {
    if (backend_) backend_->delete_image_erased(id_);
  }
  Token(const Token&) = delete;
  Token& operator=(const Token&) = delete;

  uint32_t id() const { return id_; }

 private:
  std::unique_ptr<ErasedBackendT> backend_;
  uint32_t id_;
};

}  // namespace dorvu::image
