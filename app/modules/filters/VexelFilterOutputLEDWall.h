// A wall of round LEDs on a 24.1-pixel square grid: one input sample per cell, a disc of radius
// 7.23 whose edge softens with brightness, and a glow around it, brightened 1.2 times.
// An output effect: run by the renderer as its last pass on every frame, at the output size.
// Render thread.
#pragma once

#include "engine/render/HZXFilterOutput.h"

class VexelFilterOutputLEDWall : public HZXFilterOutput {
 public:
  bool isOutputEffect() const override { return true; }
  std::string kernelSource() override;
};
