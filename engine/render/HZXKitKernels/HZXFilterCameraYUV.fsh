// A camera frame in YUV planes to RGB (still sRGB-encoded), turned upright: the planes hold the
// frame's rows top first, the output is row 0 at the bottom. kx_layout: 0 NV12 (luma, then
// interleaved U and V at half size), 1 I420 (luma, U, V), 2 YUYV (one texel per pixel pair:
// Y0 U Y1 V). kx_fullRange: 1 for full-range values, else video range (16-235, 16-240).
// kx_bt709: 1 for the HD matrix, else the SD one.
void main() {
  vec2 p = gl_FragCoord.xy;
  vec2 s = vec2(p.x, kx_height - p.y);
  vec2 c = floor(s * 0.5) + 0.5;
  float y;
  vec2 uv;
  if (kx_layout < 0.5) {
    y = texture(kx_luma, s).r;
    uv = texture(kx_chroma, c).rg;
  } else if (kx_layout < 1.5) {
    y = texture(kx_luma, s).r;
    uv = vec2(texture(kx_chroma, c).r, texture(kx_chromaV, c).r);
  } else {
    vec4 t = texture(kx_luma, vec2(c.x, s.y));
    y = mod(floor(s.x), 2.0) < 0.5 ? t.r : t.b;
    uv = t.ga;
  }
  float luma;
  vec2 chroma;
  if (kx_fullRange > 0.5) {
    luma = y;
    chroma = uv - vec2(128.0 / 255.0);
  } else {
    luma = (y * 255.0 - 16.0) / 219.0;
    chroma = (uv * 255.0 - 128.0) / 224.0;
  }
  vec3 rgb;
  if (kx_bt709 > 0.5) {
    rgb = vec3(luma + 1.5748 * chroma.y, luma - 0.187324 * chroma.x - 0.468124 * chroma.y, luma + 1.8556 * chroma.x);
  } else {
    rgb = vec3(luma + 1.402 * chroma.y, luma - 0.344136 * chroma.x - 0.714136 * chroma.y, luma + 1.772 * chroma.x);
  }
  kx_output = clamp(rgb, 0.0, 1.0);
}
