/*
 * Supplies the encoding kernel, which clamps first because GLSL leaves pow of a negative base
 * undefined.
 */
#include "platform/kestrix/KXFilterConvertToSRGB.h"

std::string KXFilterConvertToSRGB::kernelSource() {
  return R"(
vec3 linearToSRGB(vec3 c) {
  c = clamp(c, 0.0, 1.0);
  vec3 low = c * 12.92;
  vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
  return mix(low, high, step(vec3(0.0031308), c));
}
void main() {
  kx_output = linearToSRGB(texture(kx_input, kx_location).rgb);
}
)";
}
