// Brightness from Y, colour difference from U (Cb) and V (Cr), each the brightest channel of its
// input, centred on 0.5; full-range YCbCr to RGB, not clamped.
void main() {
  vec3 cy = texture(kx_inputY, kx_location).rgb;
  vec3 cu = texture(kx_inputU, kx_location).rgb;
  vec3 cv = texture(kx_inputV, kx_location).rgb;
  float y = max(cy.r, max(cy.g, cy.b));
  float u = max(cu.r, max(cu.g, cu.b)) - 0.5;
  float v = max(cv.r, max(cv.g, cv.b)) - 0.5;
  kx_output = vec3(y + 1.402 * v, y - 0.34414 * u - 0.71414 * v, y + 1.772 * u);
}
