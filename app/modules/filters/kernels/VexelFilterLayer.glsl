// C over B over A: a layer shows where its brightest channel passes its threshold, everywhere at a
// threshold of exactly 0.
void main() {
  vec3 a = texture(kx_inputA, kx_location).rgb;
  vec3 b = texture(kx_inputB, kx_location).rgb;
  vec3 c = texture(kx_inputC, kx_location).rgb;
  vec3 result = a;
  if (max(b.r, max(b.g, b.b)) > kx_threshB || kx_threshB == 0.0) result = b;
  if (max(c.r, max(c.g, c.b)) > kx_threshC || kx_threshC == 0.0) result = c;
  kx_output = result;
}
