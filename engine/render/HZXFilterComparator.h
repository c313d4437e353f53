// Per channel, 1 where the input is at least the threshold image, else 0.
// Kernel: HZXKitKernels/HZXFilterComparator.fsh. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

class HZXFilterComparator : public HZXFilter {
 public:
  using KXFilter::control;
  using KXFilter::input;
  using KXFilter::setControl;
  using KXFilter::setInput;
  std::vector<std::string> inputNames() override;

  std::shared_ptr<KXDrawable> input() { return KXFilter::input("input"); }
  void setInput(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("input", std::move(drawable)); }
  std::shared_ptr<KXDrawable> threshold() { return KXFilter::input("threshold"); }
  void setThreshold(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("threshold", std::move(drawable)); }
};
