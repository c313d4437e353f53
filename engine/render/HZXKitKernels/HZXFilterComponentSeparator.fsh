void main() {
  vec3 c = texture(kx_input, kx_location).rgb;
  kx_output = c * vec3(kx_rFactor, kx_gFactor, kx_bFactor);
}
