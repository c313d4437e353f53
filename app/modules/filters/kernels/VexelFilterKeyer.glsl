// White where the input's red channel, shifted by the modulation input, lies in a window 0.5
// wide whose middle `center` slides from just below 0 to just above 1; black elsewhere.
void main() {
  vec3 s = clamp(texture(kx_input, kx_location).rgb, 0.0000001, 0.9999999);
  vec3 m = texture(kx_widthMod, kx_location).rgb;
  float shift = (2.0 * max(m.r, max(m.g, m.b)) - 1.0) * kx_widthModAmount;
  float travel = 0.95 + 2.0 * 0.25;
  float offset = -0.25 + 0.025;
  float lower = kx_center * travel + offset - 0.25;
  float upper = kx_center * travel + offset + 0.25;
  float t = mod(s.r - shift, 1.0);
  kx_output = vec3(step(lower, t) * step(t, upper));
}
