// LCD panel: every 3-by-4 block of output pixels shows one input sample through a sub-pixel mask
// (red, blue, green columns, the other channels at half), with a darker first line per block.
const vec2 kCell = vec2(1.0, 3.0);
const float kAmount = 0.5;
const float kRowAmount = kAmount * 0.1;
const float kInverseAmount = 1.0 - kAmount;

void main() {
  vec2 p = gl_FragCoord.xy;
  vec2 block = kCell * vec2(3.0, 1.0) + vec2(0.0, 1.0);
  vec2 t = p - mod(p, block);
  vec3 src = texture(kx_input, kx_toInputCoords(t)).rgb;
  float c = floor(p.x / kCell.x);
  vec3 mask = vec3(step(mod(c, 3.0), 0.5), step(mod(c + 1.0, 3.0), 0.5), step(mod(c + 2.0, 3.0), 0.5)) * kAmount +
              kInverseAmount;
  float rowTerm = 1.0 - step(mod(p.y, 4.0), 0.5);
  mask *= rowTerm * kRowAmount + (1.0 - kRowAmount);
  kx_output = 1.55 * src * mask;
}
