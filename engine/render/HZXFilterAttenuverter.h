// Its input scaled by `control` (negative values invert the sign).
// Kernel: HZXKitKernels/HZXFilterAttenuverter.fsh. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

class HZXFilterAttenuverter : public HZXFilter {
 public:
  using KXFilter::control;
  using KXFilter::input;
  using KXFilter::setControl;
  using KXFilter::setInput;
  std::vector<std::string> inputNames() override;
  std::vector<std::string> controlNames() override;

  std::shared_ptr<KXDrawable> input() { return KXFilter::input("input"); }
  void setInput(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("input", std::move(drawable)); }
  double control() { return KXFilter::control("control"); }
  void setControl(double value) { KXFilter::setControl("control", value); }
};
