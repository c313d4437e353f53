void main() {
  vec3 value = texture(kx_input, kx_location).rgb;
  vec3 threshold = texture(kx_threshold, kx_location).rgb;
  kx_output = step(threshold, value);
}
