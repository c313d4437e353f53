// Combines two images by one continuous mode: 0 Sum, 1 XOR, 2 Fade, 3 Soft Key, 4 Hard Key, values in
// between mixing neighbours. controlA and controlB scale (and, negative, invert) each input first.
void main() {
  vec3 A = texture(kx_inputA, kx_location).rgb;
  vec3 B = texture(kx_inputB, kx_location).rgb;
  float a = kx_controlA;
  float b = kx_controlB;
  float m = kx_modeOffset;

  vec3 aS = A * a;
  vec3 aC = (A - 0.5) * a + 0.5;
  vec3 aT = A * a - min(a, 0.0);
  float aMax = max(A.r, max(A.g, A.b));
  float aMaxC = (aMax - 0.5) * a + 0.5;

  vec3 bS = B * b;
  vec3 bC = (B - 0.5) * b + 0.5;
  float bMax = max(B.r, max(B.g, B.b));
  float bMaxT = bMax * b - min(b, 0.0);
  float bMaxC = (bMax - 0.5) * b + 0.5;

  float wSum = max(1.0 - m, 0.0);
  float wXOR = m < 1.0 ? m : max(2.0 - m, 0.0);
  float wFade = m < 2.0 ? max(m - 1.0, 0.0) : max(3.0 - m, 0.0);
  float wKey = clamp(m - 2.0, 0.0, 1.0);
  float s = min(max(4.0 - m, 0.0), 1.0);

  vec3 R = aC / clamp(aMax, 0.000001, 1.0);
  // Where the ramp has no width the key is a threshold at B's level (smoothstep is undefined there).
  float e0 = max(bMaxC - s * 0.5, 0.0);
  float K = e0 < bMaxC ? smoothstep(e0, bMaxC, aMaxC) : step(bMaxC, aMaxC);

  vec3 result = wSum * (aS + bS) + wXOR * abs(aC - bC) + wFade * (aT * bMaxT) + wKey * K * R;
  kx_output = clamp(result, 0.0, 1.0);
}
