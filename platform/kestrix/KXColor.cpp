/*
 * Makes colour drawables and turns one into a picture through the context's colour cache, so a
 * colour holds no GL object itself. Black and white are each a single shared object, made at first
 * use.
 */
#include "platform/kestrix/KXColor.h"

#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"

std::shared_ptr<KXColor> KXColor::colorWithRed(double red, double green, double blue) {
  return std::shared_ptr<KXColor>(new KXColor(red, green, blue));
}

std::shared_ptr<KXColor> KXColor::blackColor() {
  static const std::shared_ptr<KXColor> black = colorWithRed(0, 0, 0);
  return black;
}

std::shared_ptr<KXColor> KXColor::whiteColor() {
  static const std::shared_ptr<KXColor> white = colorWithRed(1, 1, 1);
  return white;
}

std::shared_ptr<KXImage> KXColor::drawWithContext(KXContext& context) {
  return context.colorImage({float(red_), float(green_), float(blue_), 1.0f});
}
