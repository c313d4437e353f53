// The oscillator's raster ramp: a falling saw from 1 towards 0 over each cycle, running along the
// whole raster (lines from the top, pixels left to right) or, with `sync` 2, along each line alone;
// `sync` between 1 and 2 turns the raster about the top-left corner. `frequency` cycles per frame
// time, blended down the frame from `oldFrequency`. No inputs; reads kx_contextDimensions.
// Pointwise: its inputs are read at the pixel only, so chains of these fuse. Render thread.
#pragma once

#include "engine/render/HZXFilter.h"

class VexelFilterOscillator : public HZXFilter {
 public:
  using KXFilter::control;
  using KXFilter::input;
  using KXFilter::setControl;
  using KXFilter::setInput;
  std::string kernelSource() override;
  std::vector<std::string> controlNames() override;
  bool automaticallyCreatesContextDimensionsUniform() override { return true; }

  double phaseOffset() { return KXFilter::control("phaseOffset"); }
  void setPhaseOffset(double value) { KXFilter::setControl("phaseOffset", value); }
  double frameTime() { return KXFilter::control("frameTime"); }
  void setFrameTime(double value) { KXFilter::setControl("frameTime", value); }
  double frequency() { return KXFilter::control("frequency"); }
  void setFrequency(double value) { KXFilter::setControl("frequency", value); }
  double oldFrequency() { return KXFilter::control("oldFrequency"); }
  void setOldFrequency(double value) { KXFilter::setControl("oldFrequency", value); }
  double sync() { return KXFilter::control("sync"); }
  // Also sets the cosine and sine of the turn it gives (controls "syncCos" and "syncSin").
  void setSync(double value);
};
