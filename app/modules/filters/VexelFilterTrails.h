// Trails: each output pixel is the brighter of the input and the filter's own previous output
// times `control` (per channel), so a bright trace fades geometrically (control below 1), stays
// (control 1) or is not kept at all (control 0: the input passes and the feedback starts over
// from it). The previous output is held in an image accumulator between frames.
//
// Draws at most once per context frame, in a pass of its own into which the pointwise chain feeding
// it fuses; it is never fused into the filters after it (its picture is next frame's feedback). The
// accumulator keeps one picture: the last output. Render thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/kestrix/KXFilter.h"

class KXImageAccumulator;

class VexelFilterTrails : public KXFilter {
 public:
  using KXFilter::control;
  using KXFilter::input;
  using KXFilter::setControl;
  using KXFilter::setInput;
  std::string kernelSource() override;
  std::vector<std::string> inputNames() override;
  std::vector<std::string> controlNames() override;
  std::shared_ptr<KXImage> drawWithContext(KXContext& context) override;

  std::shared_ptr<KXDrawable> input() { return KXFilter::input("input"); }
  void setInput(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("input", std::move(drawable)); }
  double control() { return KXFilter::control("control"); }
  void setControl(double value) { KXFilter::setControl("control", value); }
  // The previous output as the kernel reads it; null before the first draw.
  const std::shared_ptr<KXImageAccumulator>& feedbackIn() const { return feedback_; }

 private:
  std::shared_ptr<KXImageAccumulator> feedback_;
  bool drawing_ = false;
  uint64_t drawnFrame_ = 0;  // the context frame of the last draw (frames count from 1)
};
