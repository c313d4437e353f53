// An LCD panel look: every 3-by-4 block of output pixels shows one input sample through a red,
// blue, green column mask (other channels at half) with a slightly darker first line per block,
// brightened 1.55 times. Values above 1 are kept for the target to clamp.
// An output effect: run by the renderer as its last pass on every frame, at the output size.
// Render thread.
#pragma once

#include "engine/render/HZXFilterOutput.h"

class VexelFilterOutputLCD : public HZXFilterOutput {
 public:
  bool isOutputEffect() const override { return true; }
  std::string kernelSource() override;
};
