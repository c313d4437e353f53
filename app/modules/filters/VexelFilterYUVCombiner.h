// The mixer's YUV recombination: Y, U (Cb) and V (Cr) taken as the brightest channel of each input,
// the colour differences centred on 0.5, turned to RGB with the full-range (JFIF) matrix, unclamped.
// Pointwise: its inputs are read at the pixel only, so chains of these fuse. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

class VexelFilterYUVCombiner : public HZXFilter {
 public:
  using KXFilter::input;
  using KXFilter::setInput;
  std::string kernelSource() override;
  std::vector<std::string> inputNames() override;

  std::shared_ptr<KXDrawable> inputY() { return KXFilter::input("inputY"); }
  void setInputY(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputY", std::move(drawable)); }
  std::shared_ptr<KXDrawable> inputU() { return KXFilter::input("inputU"); }
  void setInputU(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputU", std::move(drawable)); }
  std::shared_ptr<KXDrawable> inputV() { return KXFilter::input("inputV"); }
  void setInputV(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("inputV", std::move(drawable)); }
};
