// The mixer's layered key: C over B over A, each upper layer shown where its brightest channel
// exceeds its threshold (everywhere at a threshold of exactly 0).
// Pointwise: its inputs are read at the pixel only, so chains of these fuse. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

class VexelFilterLayer : public HZXFilter {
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
  std::shared_ptr<KXDrawable> inputC() { return KXFilter::input("inputC"); }
  void setInputC(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputC", std::move(drawable)); }
  double threshB() { return KXFilter::control("threshB"); }
  void setThreshB(double value) { KXFilter::setControl("threshB", value); }
  double threshC() { return KXFilter::control("threshC"); }
  void setThreshC(double value) { KXFilter::setControl("threshC", value); }
};
