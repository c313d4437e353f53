// Linear light to sRGB (the standard piecewise curve), written as RGBA8: the renderer's first pass
// after the patch, whose picture goes to the screen and the CPU. Pointwise. Render thread.
#pragma once

#include "platform/kestrix/KXFilter.h"

class KXFilterConvertToSRGB : public KXFilter {
 public:
  KXFilterConvertToSRGB() { setOutputFormat(KXPixelFormat::RGBA8); }
  using KXFilter::setInput;
  void setInput(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("input", std::move(drawable)); }

  std::string kernelSource() override;
  std::vector<std::string> inputNames() override { return {"input"}; }
};
