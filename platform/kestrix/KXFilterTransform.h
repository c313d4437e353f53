// Draws its input through an affine transform given in output pixels (origin bottom left): each
// output pixel shows the input at the inverse-transformed position (bilinear), black outside the
// input; a transform that folds the plane gives black. Samples its input at the transformed
// position: a pointwise chain feeding it runs there in the same pass, and it fuses with the filters
// after it. Render thread.
#pragma once

#include "platform/kestrix/KXAffineTransform.h"
#include "platform/kestrix/KXFilter.h"

class KXFilterTransform : public KXFilter {
 public:
  KXFilterTransform() { setTransform(KXAffineTransform::identity()); }
  using KXFilter::setInput;
  void setInput(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("input", std::move(drawable)); }
  void setTransform(const KXAffineTransform& transform);
  const KXAffineTransform& transform() const { return transform_; }

  std::string kernelSource() override;
  std::vector<std::string> inputNames() override { return {"input"}; }
  std::vector<std::string> controlNames() override { return {"im11", "im12", "im21", "im22", "itX", "itY", "valid"}; }

 private:
  KXAffineTransform transform_;
  bool set_ = false;
};
