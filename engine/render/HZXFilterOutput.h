// The renderer's last pass: copies its input to its output size (with the renderer's
// KXScalerFill and custom size). Subclasses that answer isOutputEffect YES run every frame.
// Kernel: HZXKitKernels/HZXFilterOutput.fsh. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

class HZXFilterOutput : public HZXFilter {
 public:
  using KXFilter::control;
  using KXFilter::input;
  using KXFilter::setControl;
  using KXFilter::setInput;
  // YES makes the renderer run the filter on every frame, even when no scaling is needed.
  virtual bool isOutputEffect() const { return false; }
  std::vector<std::string> inputNames() override;

  std::shared_ptr<KXDrawable> input() { return KXFilter::input("input"); }
  void setInput(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("input", std::move(drawable)); }
};
