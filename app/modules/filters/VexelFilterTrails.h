// Trails: each output pixel is the brighter of the input and the filter's own previous output
// times `control` (per channel), so a bright trace fades geometrically (control below 1), stays
// (control 1) or is not kept at all (control 0: the input passes and the feedback starts over
// from it). The previous output is held in an image accumulator between frames.
//
// Draws at most once per context frame. Its picture is next frame's feedback, in a texture of its
// own: a pointwise filter reading it fuses it (and the pointwise chain feeding it) into its own pass,
// which writes the trails' picture as a second target, from its first frame on once its own program is
// built; otherwise the trails take a pass of their own into which the chain feeding them fuses. Drawn
// on its own at 0 they take no pass at all. The accumulator keeps one picture: the last output. A
// frame after frames it was not drawn in (a module choosing its input instead, KXSelect) starts the
// trace over from the input: the feedback reads black. Render thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/kestrix/KXFilter.h"

class KXImageAccumulator;

class VexelFilterTrails : public KXFilter {
 public:
  VexelFilterTrails();
  using KXFilter::control;
  using KXFilter::input;
  using KXFilter::setControl;
  using KXFilter::setInput;
  std::string kernelSource() override;
  std::vector<std::string> inputNames() override;
  std::vector<std::string> controlNames() override;
  std::shared_ptr<KXImage> drawWithContext(KXContext& context) override;
  void prepareWithContext(KXContext& context) override;
  bool canDrawInReadersPass(KXContext& context) override;
  void pictureDrawnInReadersPass(KXContext& context) override;

  std::shared_ptr<KXDrawable> input() { return KXFilter::input("input"); }
  void setInput(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("input", std::move(drawable)); }
  double control() { return KXFilter::control("control"); }
  void setControl(double value) { KXFilter::setControl("control", value); }
  // The previous output as the kernel reads it; made with the filter's context.
  const std::shared_ptr<KXImageAccumulator>& feedbackIn() const { return feedback_; }

 private:
  // Drops an old trace (see above).
  void prepareFeedback(KXContext& context);

  std::shared_ptr<KXImageAccumulator> feedback_;
  bool drawing_ = false;
  uint64_t drawnFrame_ = 0;  // the context frame of the last draw (frames count from 1)
};
