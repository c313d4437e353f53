// Folds the input into floor(count) mirrored wedges about the centre, turned by `angle`; below one
// division a plain rotation, at zero the input itself. Points beyond an edge mirror back in.
const float kTwoPi = 6.28318530718;

void main() {
  vec2 L = kx_location;
  vec2 C = kx_centerVector;
  vec2 p = L - C;
  float r = length(p);
  // The added turn keeps the seam off the screen at zero divisions; the centre has no direction.
  float a = (r > 0.0 ? atan(p.y, p.x) : 0.0) + kx_angle + kTwoPi;
  if (kx_count < 1.0) {
    // Decided before the wedge width is computed: floor(count) is 0 here.
    p = r * vec2(cos(abs(a)), sin(abs(a)));
  } else {
    float wedge = kTwoPi / floor(kx_count);
    float k = abs(mod(a, wedge) - wedge * 0.5);
    p = r * vec2(cos(k + kx_angle), sin(k + kx_angle));
  }
  p += C;
  vec2 D = kx_contextDimensions;
  vec2 t = floor(p / D);
  vec2 folded = D - mod(p, D);
  if (mod(t.x, 2.0) == 1.0) p.x = folded.x;
  if (mod(t.y, 2.0) == 1.0) p.y = folded.y;
  if (kx_count == 0.0) p = L;
  kx_output = texture(kx_input, p).rgb;
}
