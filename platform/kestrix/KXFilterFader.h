// Scales its input by `control` (0 gives black, 1 the input unchanged). Pointwise. Render thread.
#pragma once

#include "platform/kestrix/KXFilter.h"

class KXFilterFader : public KXFilter {
 public:
  using KXFilter::setInput;
  void setInput(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("input", std::move(drawable)); }
  using KXFilter::setControl;
  void setControl(double level) { KXFilter::setControl("control", level); }

  std::string kernelSource() override {
    return "void main() { kx_output = texture(kx_input, kx_location).rgb * kx_control; }\n";
  }
  std::vector<std::string> inputNames() override { return {"input"}; }
  std::vector<std::string> controlNames() override { return {"control"}; }
};
