// The brightest of the input's three channels, in all three channels (so a camera image can
// drive what reads only red). Pointwise. Render thread.
#pragma once

#include "platform/kestrix/KXFilter.h"

class KXFilterMaxComponent : public KXFilter {
 public:
  using KXFilter::setInput;
  void setInput(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("input", std::move(drawable)); }

  std::string kernelSource() override {
    return "void main() {\n  vec3 c = texture(kx_input, kx_location).rgb;\n"
           "  kx_output = vec3(max(c.r, max(c.g, c.b)));\n}\n";
  }
  std::vector<std::string> inputNames() override { return {"input"}; }
};
