// A filter kernel as the layer understands it: the GLSL body (with `main`) over the `kx_` names,
// analysed once per kernel text and set of names. It yields the fragment program of the filter's
// own pass and, for pointwise kernels, the text of one stage of a fused program.
//
// A kernel is pointwise when it reads each input only at the pixel (the rule for kernel authors is
// in KXFilter.h) and uses nothing that depends on where other pixels are (gl_FragCoord,
// kx_toInputCoords, texelFetch, textureSize, derivatives, discard) and never assigns kx_location.
// Such kernels are functions of their inputs' values at the pixel, so a chain of them can run in
// one pass.
//
// A kernel that has one input, follows the same rules but samples that input at a position it
// computes (`texture(kx_input, p)`, p any expression; it may also read gl_FragCoord, kx_toInputCoords
// and textureSize(kx_input) to compute it) remaps: it fuses with a chain after it and,
// when its input is a pointwise chain, runs that chain at the positions it samples (the chain's
// pictures are functions of position, so they can be evaluated there instead of stored first).
// Interned process-wide (thread-safe); an info never changes after it is made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct KXKernelInfo {
  // Pieces of the kernel text: literal text, or a name that the layer substitutes.
  struct Piece {
    // InputSample: the `texture(kx_<input>,` that opens a sample at a computed position; FragCoord,
    // ToInputCoords and InputSize: gl_FragCoord, kx_toInputCoords and `textureSize(kx_<input>)`,
    // which only a remapping kernel may use.
    enum Kind : uint8_t { Text, InputValue, InputSample, FragCoord, ToInputCoords, InputSize, Output, Control, Vector, Main, Helper };
    Kind kind = Text;
    int index = 0;     // input, control or vector index
    std::string text;  // the literal text, or the original text of the substituted name
    bool compared = false;  // a Control read by a comparison (`kx_mode == 2.0`)
  };

  uint32_t id = 0;  // unique per kernel text and names
  std::vector<std::string> inputs;
  std::vector<std::string> controls;
  std::vector<std::string> vectors;
  // Per control: the kernel compares it (`kx_sync == 2.0`, `kx_count < 1.0`), so it is a mode or a
  // switch whose whole-number values decide which code runs.
  std::vector<bool> comparedControls;
  // The kernel may turn a small change of a value into a large change of its output: it compares,
  // steps, wraps or truncates (`<`, `?`, step, floor, mod, fract, int(), atan, ...), judged from its
  // text alone. A fused program gives such a kernel its inputs as stored (KXFusion.h): a value between
  // two stored steps could land on the other side of its step.
  bool steps = false;
  // Its output is, channel by channel, a value read from its inputs unchanged: the greatest or least
  // of them, one of them in every channel, or (a remapping kernel) its one input sampled at the
  // position it computes. A value as stored in is the same value as stored out, so a fused program
  // need not round it again (KXFusion.h). Judged from the text where that is plain, else false.
  bool selects = false;
  bool usesContextDimensions = false;
  bool pointwise = false;
  // Samples its one input away from the pixel, otherwise pointwise (see above).
  bool remaps = false;
  // Why the kernel is not pointwise, for the log line that says a chain did not fuse.
  std::string notPointwiseReason;
  std::vector<Piece> pieces;

  // The complete fragment program of the filter's own pass, and the same for a pass whose output
  // pixels are its input pixels (no map: kx_location is gl_FragCoord.xy, which GL drivers sample
  // fastest).
  std::string unfusedFragment;
  std::string unfusedIdentityFragment;

  // The kernel as stage `stage` of a fused program: inputs become `vec4 kx_s<N>_<input>`, the
  // output `vec3 kx_s<N>_output`, controls and vectors `kx_s<N>_<name>` uniforms, `main`
  // `kx_s<N>_main`, and the kernel's own top-level names get a stage suffix. A remapping kernel reads
  // its input through `vec4 kx_s<N>_sample_<input>(vec2)` instead, at the pixel too, and its position
  // names become `kx_s<N>_fragCoord`, `kx_s<N>_toInputCoords` and `kx_s<N>_inputSize`.
  // Controls in `comparedConstants` (bit per control index) read `kx_s<N>_<name>_compared` in their
  // comparisons instead, a constant a specialised program defines (KXFusion.h).
  std::string stageText(int stage, uint64_t comparedConstants = 0) const;
  static std::string stagePrefix(int stage);

  static std::shared_ptr<const KXKernelInfo> intern(const std::string& source, const std::vector<std::string>& inputs,
                                                     const std::vector<std::string>& controls,
                                                     const std::vector<std::string>& vectors,
                                                     bool usesContextDimensions);
};
