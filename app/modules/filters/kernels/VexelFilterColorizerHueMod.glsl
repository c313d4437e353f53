// Colours the input's brightness with a hue (turned by the modulation input) and a saturation:
// (h, s, v) to RGB with h 0 red, 1/3 green, 2/3 blue.
void main() {
  vec3 c = texture(kx_input, kx_location).rgb;
  vec3 m = texture(kx_inputHueMod, kx_location).rgb;
  float v = max(c.r, max(c.g, c.b));
  float h = mod(kx_hue + max(m.r, max(m.g, m.b)) * kx_hueModAmount, 1.0);
  vec3 q = abs(fract(vec3(h) + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
  kx_output = v * mix(vec3(1.0), clamp(q - 1.0, 0.0, 1.0), kx_saturation);
}
