/*
 * Stores a transform's inverse as float controls, from which the kernel works out where each
 * output pixel reads its input.
 */
#include "platform/kestrix/KXFilterTransform.h"

void KXFilterTransform::setTransform(const KXAffineTransform& transform) {
  // Without set_, the constructor's identity could match the initial transform_ and return before
  // any control was written.
  if (set_ && transform == transform_) return;
  set_ = true;
  transform_ = transform;
  const auto inverse = transform.inverted();
  // With no inverse, the default matrix is just filler: valid becomes 0 and multiplies the picture
  // to black.
  const KXAffineTransform i = inverse.value_or(KXAffineTransform{});
  KXFilter::setControl("im11", i.m11);
  KXFilter::setControl("im12", i.m12);
  KXFilter::setControl("im21", i.m21);
  KXFilter::setControl("im22", i.m22);
  KXFilter::setControl("itX", i.tX);
  KXFilter::setControl("itY", i.tY);
  KXFilter::setControl("valid", inverse ? 1.0 : 0.0);
}

std::string KXFilterTransform::kernelSource() {
  return R"(
void main() {
  vec2 p = gl_FragCoord.xy;
  vec2 q = vec2(kx_im11 * p.x + kx_im21 * p.y + kx_itX, kx_im12 * p.x + kx_im22 * p.y + kx_itY);
  vec2 s = kx_toInputCoords(q);
  vec2 size = vec2(textureSize(kx_input));
  float inside = step(0.0, s.x) * step(0.0, s.y) * step(s.x, size.x) * step(s.y, size.y);
  kx_output = texture(kx_input, s).rgb * inside * kx_valid;
}
)";
}
