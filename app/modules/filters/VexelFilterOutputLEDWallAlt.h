// A wall of round LEDs (radius 9.64) on a 24.1-pixel grid whose odd rows are offset by half a
// cell; otherwise as VexelFilterOutputLEDWall.
// An output effect: run by the renderer as its last pass on every frame, at the output size.
// Render thread.
#pragma once

#include "engine/render/HZXFilterOutput.h"

class VexelFilterOutputLEDWallAlt : public HZXFilterOutput {
 public:
  bool isOutputEffect() const override { return true; }
  std::string kernelSource() override;
};
