// Tints the input: each channel multiplied by its factor.
void main() {
  kx_output = texture(kx_input, kx_location).rgb * vec3(kx_rFactor, kx_gFactor, kx_bFactor);
}
