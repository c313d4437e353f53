// A CRT aperture-grille look: one-pixel red, blue and green stripes (other channels at 0.6) over
// the input, brightened 1.3 times. Reads its input at the pixel only; it uses the output pixel's
// column, so the layer does not fuse it (nor does it fuse any filter drawn at a custom size).
// An output effect: run by the renderer as its last pass on every frame, at the output size.
// Render thread.
#pragma once

#include "engine/render/HZXFilterOutput.h"

class VexelFilterOutputCRT : public HZXFilterOutput {
 public:
  bool isOutputEffect() const override { return true; }
  std::string kernelSource() override;
};
