// CRT aperture grille: one pixel-wide red, blue and green stripes, the other channels at 0.6.
const float kStripeWidth = 1.0;

void main() {
  vec3 src = texture(kx_input, kx_location).rgb;
  float c = floor(gl_FragCoord.x / kStripeWidth);
  vec3 mask = vec3(step(mod(c, 3.0), 0.5), step(mod(c + 1.0, 3.0), 0.5), step(mod(c + 2.0, 3.0), 0.5)) * 0.4 + 0.6;
  kx_output = src * mask * 1.3;
}
