// Mixes A and B: the mix is (control + 1) / 2 (control from -1, all A, to 1, all B) times the
// brightest channel of the fade image, so a white fade image leaves the control alone deciding.
// Kernel: HZXKitKernels/HZXFilterCrossfader.fsh. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

class HZXFilterCrossfader : public HZXFilter {
 public:
  using KXFilter::control;
  using KXFilter::input;
  using KXFilter::setControl;
  using KXFilter::setInput;
  std::vector<std::string> inputNames() override;
  std::vector<std::string> controlNames() override;

  std::shared_ptr<KXDrawable> inputA() { return KXFilter::input("inputA"); }
  void setInputA(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputA", std::move(drawable)); }
  std::shared_ptr<KXDrawable> inputB() { return KXFilter::input("inputB"); }
  void setInputB(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputB", std::move(drawable)); }
  std::shared_ptr<KXDrawable> inputFade() { return KXFilter::input("inputFade"); }
  void setInputFade(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputFade", std::move(drawable)); }
  double control() { return KXFilter::control("control"); }
  void setControl(double value) { KXFilter::setControl("control", value); }
};
