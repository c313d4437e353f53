// Colours the brightest channel of its input with a hue and saturation; the brightest channel
// of `inputHueMod` times `hueModAmount` turns the hue (0 red, 1/3 green, 2/3 blue, wrapping).
// Pointwise: its inputs are read at the pixel only, so chains of these fuse. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

class VexelFilterColorizerHueMod : public HZXFilter {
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
  std::shared_ptr<KXDrawable> inputHueMod() { return KXFilter::input("inputHueMod"); }
  void setInputHueMod(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputHueMod", std::move(drawable)); }
  double hue() { return KXFilter::control("hue"); }
  void setHue(double value) { KXFilter::setControl("hue", value); }
  double saturation() { return KXFilter::control("saturation"); }
  void setSaturation(double value) { KXFilter::setControl("saturation", value); }
  double hueModAmount() { return KXFilter::control("hueModAmount"); }
  void setHueModAmount(double value) { KXFilter::setControl("hueModAmount", value); }
};
