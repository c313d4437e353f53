// dorvu_gl3::supported::fill_style::FillStyleSupported: a sprite's style as the GL backend draws it:
// a solid colour, or an image by id with its source rectangle (texture pixels) and its flipped,
// use-alpha and stretch flags looked up once. Built from a canvas-level style; styles and scaling
// modes this backend cannot draw stop the process.
#pragma once

#include <variant>

#include "engine/render/canvas/CanvasTypes.h"
#include "engine/render/canvas/ImageManager.h"

namespace dorvu_gl3::supported::fill_style {

struct SolidFill {
  dorvu::Color color{0, 0, 0, 1};
};

struct ImageFill {
  dorvu::Rect source;
  uint32_t image = 0;
  bool flipped = false;
  bool use_alpha = false;
  bool stretch = true;
};

class FillStyleSupported {
 public:
  static FillStyleSupported create(const dorvu::FillStyle& style, const ImageManager& images);

  bool is_image() const { return std::holds_alternative<ImageFill>(fill_); }
  const SolidFill* solid() const { return std::get_if<SolidFill>(&fill_); }
  const ImageFill* image() const { return std::get_if<ImageFill>(&fill_); }

  explicit FillStyleSupported(SolidFill fill) : fill_(fill) {}
  explicit FillStyleSupported(ImageFill fill) : fill_(fill) {}

 private:
  std::variant<SolidFill, ImageFill> fill_;
};

}  // namespace dorvu_gl3::supported::fill_style
