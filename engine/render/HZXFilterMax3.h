// The per-channel maximum of its three inputs (the mixer's "maxOut").
// Kernel: HZXKitKernels/HZXFilterMax3.fsh. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

// Each named getter and setter is a thin wrapper that passes a fixed key to KXFilter's
// string-keyed storage, so the keys here must match the strings inputNames() returns. The setters
// qualify the base call, which by the language bypasses a subclass's override of setInput.
class HZXFilterMax3 : public HZXFilter {
 public:
  using KXFilter::control;
  using KXFilter::input;
  using KXFilter::setControl;
  using KXFilter::setInput;
  std::vector<std::string> inputNames() override;

  std::shared_ptr<KXDrawable> inputA() { return KXFilter::input("inputA"); }
  void setInputA(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputA", std::move(drawable)); }
  std::shared_ptr<KXDrawable> inputB() { return KXFilter::input("inputB"); }
  void setInputB(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputB", std::move(drawable)); }
  std::shared_ptr<KXDrawable> inputC() { return KXFilter::input("inputC"); }
  void setInputC(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputC", std::move(drawable)); }
};
