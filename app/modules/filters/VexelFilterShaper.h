// Shapes the ramp's phase into a saw-to-triangle (`sawTriFactor` 0 saw, 1 symmetric triangle)
// blended towards a sine (`triSinFactor`); the brightest channel of `inputPhaseMod` shifts the
// phase by up to +-`phaseModAmount`. Reads the red channel of `input`.
// Pointwise: its inputs are read at the pixel only, so chains of these fuse. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

class VexelFilterShaper : public HZXFilter {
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
  std::shared_ptr<KXDrawable> inputPhaseMod() { return KXFilter::input("inputPhaseMod"); }
  void setInputPhaseMod(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputPhaseMod", std::move(drawable)); }
  double sawTriFactor() { return KXFilter::control("sawTriFactor"); }
  void setSawTriFactor(double value) { KXFilter::setControl("sawTriFactor", value); }
  double triSinFactor() { return KXFilter::control("triSinFactor"); }
  void setTriSinFactor(double value) { KXFilter::setControl("triSinFactor", value); }
  double phaseModAmount() { return KXFilter::control("phaseModAmount"); }
  void setPhaseModAmount(double value) { KXFilter::setControl("phaseModAmount", value); }
};
