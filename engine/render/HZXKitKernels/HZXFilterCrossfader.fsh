void main() {
  vec3 a = texture(kx_inputA, kx_location).rgb;
  vec3 b = texture(kx_inputB, kx_location).rgb;
  vec3 f = texture(kx_inputFade, kx_location).rgb;
  float fade = max(f.r, max(f.g, f.b));
  float t = clamp((kx_control + 1.0) * 0.5 * fade, 0.0, 1.0);
  kx_output = mix(a, b, t);
}
