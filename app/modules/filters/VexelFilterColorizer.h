// Tints its input: red, green and blue multiplied by the three factors.
// Pointwise: its inputs are read at the pixel only, so chains of these fuse. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

class VexelFilterColorizer : public HZXFilter {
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
  double rFactor() { return KXFilter::control("rFactor"); }
  void setRFactor(double value) { KXFilter::setControl("rFactor", value); }
  double gFactor() { return KXFilter::control("gFactor"); }
  void setGFactor(double value) { KXFilter::setControl("gFactor", value); }
  double bFactor() { return KXFilter::control("bFactor"); }
  void setBFactor(double value) { KXFilter::setControl("bFactor", value); }
};
