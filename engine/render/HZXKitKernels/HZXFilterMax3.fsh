void main() {
  vec3 a = texture(kx_inputA, kx_location).rgb;
  vec3 b = texture(kx_inputB, kx_location).rgb;
  vec3 c = texture(kx_inputC, kx_location).rgb;
  kx_output = max(a, max(b, c));
}
