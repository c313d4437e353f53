// A drawable of one uniform colour (RGB, opaque), the empty image of ports and modules. Its
// picture is a 1x1 image the context keeps per colour value, so equal colours are equal pictures
// to every cache. Immutable; made on any thread, drawn on the render thread.
#pragma once

#include <memory>

#include "platform/kestrix/KXDrawable.h"

class KXColor : public KXDrawable {
 public:
  static std::shared_ptr<KXColor> colorWithRed(double red, double green, double blue);
  static std::shared_ptr<KXColor> blackColor();
  static std::shared_ptr<KXColor> whiteColor();

  double red() const { return red_; }
  double green() const { return green_; }
  double blue() const { return blue_; }

  std::shared_ptr<KXImage> drawWithContext(KXContext& context) override;
  std::shared_ptr<KXImage> pictureWithoutDrawing(KXContext& context) override { return drawWithContext(context); }

 private:
  KXColor(double red, double green, double blue) : red_(red), green_(green), blue_(blue) {}
  double red_;
  double green_;
  double blue_;
};
