// The signal processor's filter: combines inputA and inputB by the continuous mode `modeOffset`
// (0 Sum, 1 XOR, 2 Fade, 3 Soft Key, 4 Hard Key, neighbours mixed in between), each input scaled
// first by its gain `controlA`, `controlB` (negative inverts). Moving the mode changes a uniform only.
// Pointwise: its inputs are read at the pixel only, so chains of these fuse. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

class VexelFilterProcessor : public HZXFilter {
 public:
  using KXFilter::control;
  using KXFilter::input;
  using KXFilter::setControl;
  using KXFilter::setInput;
  std::string kernelSource() override;
  std::vector<std::string> inputNames() override;
  std::vector<std::string> controlNames() override;

  std::shared_ptr<KXDrawable> inputA() { return KXFilter::input("inputA"); }
  void setInputA(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputA", std::move(drawable)); }
  std::shared_ptr<KXDrawable> inputB() { return KXFilter::input("inputB"); }
  void setInputB(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputB", std::move(drawable)); }
  double controlA() { return KXFilter::control("controlA"); }
  void setControlA(double value) { KXFilter::setControl("controlA", value); }
  double controlB() { return KXFilter::control("controlB"); }
  void setControlB(double value) { KXFilter::setControl("controlB", value); }
  double modeOffset() { return KXFilter::control("modeOffset"); }
  void setModeOffset(double value) { KXFilter::setControl("modeOffset", value); }
};
