/*
 * Supplies the decoding kernel; step() picks the power segment per channel from 0.04045 up, the
 * linear one below.
 */
#include "platform/kestrix/KXFilterConvertFromSRGB.h"

std::string KXFilterConvertFromSRGB::kernelSource() {
  return R"(
vec3 sRGBToLinear(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  vec3 low = c / 12.92;
  vec3 high = pow((c + 0.055) / 1.055, vec3(2.4));
  return mix(low, high, step(vec3(0.04045), c));
}
void main() {
  kx_output = sRGBToLinear(texture(kx_input, kx_location).rgb);
}
)";
}
