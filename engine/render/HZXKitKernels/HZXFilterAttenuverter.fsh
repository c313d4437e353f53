void main() {
  kx_output = texture(kx_input, kx_location).rgb * kx_control;
}
