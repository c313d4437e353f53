// A wall of round LEDs whose odd rows sit half a cell to the side; otherwise as the square wall,
// with larger LEDs.
const float kSpacing = 24.1;
const float kHalfSpacing = kSpacing * 0.5;
const float kSize = 0.4;
const float kRadius = kSpacing * kSize;
const float kBlurMin = 0.7;
const float kBlurMax = kRadius * 0.3;
const float kGlowMin = 0.0;
const float kGlowMax = 0.5;
const float kGlowSpread = 0.45;

void main() {
  vec2 p = gl_FragCoord.xy;
  float row = floor(p.y / kSpacing);
  float shift = mod(row, 2.0) * kHalfSpacing;
  vec2 offset = mod(p + vec2(shift, 0.0), vec2(kSpacing));
  vec3 src = texture(kx_input, kx_toInputCoords(p - offset)).rgb;
  float d = length(offset - vec2(kHalfSpacing));
  float luma = dot(src, vec3(0.299, 0.587, 0.114));
  float blur = luma * (kBlurMax - kBlurMin) + kBlurMin;
  float led = 1.0 - smoothstep(kRadius - blur, kRadius, d);
  float glow = (luma * (kGlowMax - kGlowMin) + kGlowMin) *
               (1.0 - smoothstep(kRadius * (1.0 - kGlowSpread * 0.25), kRadius * (1.0 + kGlowSpread), d));
  kx_output = min(1.0, led + glow) * src * 1.2;
}
