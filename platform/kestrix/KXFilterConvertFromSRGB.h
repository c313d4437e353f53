// sRGB to linear light (the standard piecewise curve): camera and shared frames enter the patch
// through it. Pointwise. Render thread.
#pragma once

#include "platform/kestrix/KXFilter.h"

class KXFilterConvertFromSRGB : public KXFilter {
 public:
  using KXFilter::setInput;
  void setInput(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("input", std::move(drawable)); }

  std::string kernelSource() override;
  std::vector<std::string> inputNames() override { return {"input"}; }
};
