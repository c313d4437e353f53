void main() {
  vec3 a = texture(kx_inputA, kx_location).rgb;
  vec3 b = texture(kx_inputB, kx_location).rgb;
  kx_output = (a + b) * 0.5;
}
