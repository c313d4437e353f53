// Keys its input: white where the red channel, shifted by (2 x brightest channel of `widthMod` - 1)
// x `widthModAmount` and wrapped into 0..1, lies in a window 0.5 wide whose middle `center` slides
// from just below 0 (`center` 0) to just above 1 (`center` 1); black elsewhere.
// Pointwise: its inputs are read at the pixel only, so chains of these fuse. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

class VexelFilterKeyer : public HZXFilter {
 public:
  using KXFilter::control;
  using KXFilter::input;
  using KXFilter::setControl;
  using KXFilter::setInput;
  std::string kernelSource() override;
  std::vector<std::string> inputNames() override;
  std::vector<std::string> controlNames() override;

  std::shared_ptr<KXDrawable> input() { return KXFilter::input("input"); }
  void setInput(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("input", std::move(drawable)); }
  std::shared_ptr<KXDrawable> widthMod() { return KXFilter::input("widthMod"); }
  void setWidthMod(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("widthMod", std::move(drawable)); }
  double center() { return KXFilter::control("center"); }
  void setCenter(double value) { KXFilter::setControl("center", value); }
  double widthModAmount() { return KXFilter::control("widthModAmount"); }
  void setWidthModAmount(double value) { KXFilter::setControl("widthModAmount", value); }
};
