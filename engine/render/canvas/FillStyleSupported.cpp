/*
 * Converts a canvas style into the form the GL backend draws. A solid keeps just its colour; an
 * image is reduced to its id plus facts read from the image manager, so its token must belong to
 * an image registered there. The result does not hold the token, so whoever keeps it must also
 * keep the token alive or the id may be recycled.
 */
#include "engine/render/canvas/FillStyleSupported.h"

#include "engine/render/canvas/CanvasFatal.h"
#include "engine/render/canvas/ImageToken.h"

namespace dorvu_gl3::supported::fill_style {

FillStyleSupported FillStyleSupported::create(const dorvu::FillStyle& style, const ImageManager& images) {
  if (const auto* solid = std::get_if<dorvu::style::Solid>(&style)) {
    return FillStyleSupported(SolidFill{solid->color});
  }
  const auto* image = std::get_if<dorvu::style::Image>(&style);
  // Gradient is the remaining alternative and ends here.
  if (!image) dorvu::fatal("dorvu_gl3 SpriteManager: Haven't implemented this Fill Style yet.");
  ImageFill fill;
  switch (image->scaling) {
    case dorvu::style::ImageScaling::Stretch: fill.stretch = true; break;
    case dorvu::style::ImageScaling::Fit: fill.stretch = false; break;
    default: dorvu::fatal("dorvu_gl3 SpriteManager: Haven't implemented this image scaling mode yet.");
  }
  fill.image = image->token.borrow()->id();
  // Images added through add_external() keep format 0, so they are drawn opaque.
  fill.use_alpha = images.get_format(fill.image) != 0;
  fill.flipped = images.get_flipped(fill.image);
  if (image->source) {
    fill.source = *image->source;
  } else {
    // With no source given, a 640 x 480 image gets the source rectangle (0, 0, 640, 480).
    const auto [width, height] = images.get_size(fill.image);
    fill.source = dorvu::Rect{0, 0, width, height};
  }
  return FillStyleSupported(fill);
}

}  // namespace dorvu_gl3::supported::fill_style
