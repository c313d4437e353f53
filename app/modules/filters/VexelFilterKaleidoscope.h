// Folds its input into floor(`count`) mirrored wedges about `center`, turned by `angle` (radians);
// with `count` between 0 and 1 a plain rotation by `angle`, at 0 the input unchanged. Points that
// land beyond an edge are mirrored back into the frame. Samples its input away from the pixel: a
// pointwise chain feeding it (the oscillators and the mixer) runs at the folded positions in the same
// pass, and it fuses with the filters after it. Render thread (the centre is set on the render queue
// too).
#pragma once

#include <array>

#include "engine/render/HZXFilter.h"

class VexelFilterKaleidoscope : public HZXFilter {
 public:
  VexelFilterKaleidoscope();

  using KXFilter::control;
  using KXFilter::input;
  using KXFilter::setControl;
  using KXFilter::setInput;
  std::string kernelSource() override;
  std::vector<std::string> inputNames() override;
  std::vector<std::string> controlNames() override;
  std::vector<std::shared_ptr<KXUniform>> otherUniforms() override;
  bool automaticallyCreatesContextDimensionsUniform() override { return true; }

  std::shared_ptr<KXDrawable> input() { return KXFilter::input("input"); }
  void setInput(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("input", std::move(drawable)); }
  double count() { return KXFilter::control("count"); }
  void setCount(double value) { KXFilter::setControl("count", value); }
  double angle() { return KXFilter::control("angle"); }
  void setAngle(double value) { KXFilter::setControl("angle", value); }

  // In pixels of the input, origin bottom left; (0, 0) until set. Also sets `centerVector`.
  std::array<double, 2> center() const { return center_; }
  void setCenter(double x, double y);
  std::array<double, 2> centerVector() { return vector("centerVector"); }

 private:
  std::array<double, 2> center_{0.0, 0.0};
};
