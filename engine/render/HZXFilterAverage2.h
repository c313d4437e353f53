// The mean of its two inputs.
// Kernel: HZXKitKernels/HZXFilterAverage2.fsh. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

// Gives the named KXFilter inputs typed accessors; the class itself stores nothing.
class HZXFilterAverage2 : public HZXFilter {
 public:
  using KXFilter::control;
  using KXFilter::input;
  using KXFilter::setControl;
  using KXFilter::setInput;
  // These strings must match the ones in the accessors below, which the compiler does not check.
  std::vector<std::string> inputNames() override;

  std::shared_ptr<KXDrawable> inputA() { return KXFilter::input("inputA"); }
  // Takes the pointer by value and moves it on, saving a reference-count change.
  void setInputA(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputA", std::move(drawable)); }
  std::shared_ptr<KXDrawable> inputB() { return KXFilter::input("inputB"); }
  void setInputB(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputB", std::move(drawable)); }
};
