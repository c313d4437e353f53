// Falling ramp over the raster: one cycle per 1/frequency of the frame, lines from the top and
// pixels left to right within a line. `sync` between 1 and 2 turns the raster about the top-left
// corner from line sync (1) towards vertical sync (2); `sync` exactly 2 repeats every line.
void main() {
  float W = kx_contextDimensions.x;
  float H = kx_contextDimensions.y;
  vec2 pos = kx_location;
  if (kx_sync > 1.0 && kx_sync < 2.0) {
    // Turned back by clamp(sync - 1, 0, 1) quarter turns about the corner; the turn's cosine and sine
    // come with `sync` (kx_syncCos, kx_syncSin), so no pixel works out an angle of its own.
    vec2 d = kx_location - vec2(0.0, H);
    pos = vec2(d.x * kx_syncCos + d.y * kx_syncSin, d.y * kx_syncCos - d.x * kx_syncSin) + vec2(0.0, H);
  }
  float lineAbs = (H - kx_location.y) / H;
  float pixelAbs = kx_location.x / (W * H);
  float line = (H - pos.y) / H;
  float pixel = pos.x / (W * H);
  // Cycles in one frame, blended down the frame from last frame's frequency to this frame's.
  float cycles = kx_frameTime * mix(kx_oldFrequency, kx_frequency, lineAbs + pixelAbs);
  float lineFactor = kx_sync == 2.0 ? 0.0 : 1.0;
  float phase = kx_phaseOffset + (line * lineFactor + pixel) * cycles;
  float saw = 1.0 - mod(phase, 1.0);
  kx_output = vec3(saw);
}
