// Turns the ramp into a skewed triangle blended with a sine. Only the red channel of the ramp is
// read (the ramp is grey, a camera image arrives as its brightest channel).
void main() {
  vec3 s = clamp(texture(kx_input, kx_location).rgb, 0.0000001, 0.9999999);
  vec3 m = texture(kx_inputPhaseMod, kx_location).rgb;
  float pm = (2.0 * max(m.r, max(m.g, m.b)) - 1.0) * kx_phaseModAmount;
  float phase = mod(1.0 - s.r + pm, 1.0);
  float skew = min(kx_sawTriFactor * 0.5, 0.5);
  float rise = phase / max(skew, 0.0000000001);
  float fall = 1.0 + skew / (1.0 - skew) - phase / (1.0 - skew);
  float tri = mix(fall, rise, step(phase, skew));
  float sine = clamp((sin((phase - 0.25) * 6.28318530718) + 1.0) / 2.0, 0.0000001, 0.9999999);
  kx_output = vec3(mix(tri, sine, kx_triSinFactor));
}
