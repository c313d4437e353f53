// A wall of round LEDs on a square grid: one input sample per cell (at its corner), a lit disc
// whose edge softens with brightness and a glow around it.
const float kSpacing = 24.1;
const float kSize = 0.3;
const float kRadius = kSpacing * kSize;
const float kBlurMin = 0.7;
const float kBlurMax = kRadius * 0.3;
const float kGlowMin = 0.0;
const float kGlowMax = 0.5;
const float kGlowSpread = 0.45;

void main() {
  vec2 p = gl_FragCoord.xy;
  vec2 offset = mod(p, vec2(kSpacing));
  vec3 src = texture(kx_input, kx_toInputCoords(p - offset)).rgb;
  float d = length(offset - vec2(kSpacing * 0.5));
  float luma = dot(src, vec3(0.299, 0.587, 0.114));
  float blur = luma * (kBlurMax - kBlurMin) + kBlurMin;
  float led = 1.0 - smoothstep(kRadius - blur, kRadius, d);
  float glow = (luma * (kGlowMax - kGlowMin) + kGlowMin) *
               (1.0 - smoothstep(kRadius * (1.0 - kGlowSpread * 0.25), kRadius * (1.0 + kGlowSpread), d));
  kx_output = min(1.0, led + glow) * src * 1.2;
}
