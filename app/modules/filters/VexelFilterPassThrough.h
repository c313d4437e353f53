// The input as it is, in a picture of its own: a pointwise reader draws it in its own pass and writes
// the picture beside its output (KXFilter::setKeepsItsOwnPicture), so a later draw in the same frame
// (the main output's copy taking the frame's picture at its end) answers that picture instead of running
// the chain feeding it once more. Drawn at most once per context frame. Render thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/kestrix/KXFilter.h"

class VexelFilterPassThrough : public KXFilter {
 public:
  VexelFilterPassThrough();
  using KXFilter::input;
  using KXFilter::setInput;
  std::string kernelSource() override;
  std::vector<std::string> inputNames() override;
  std::shared_ptr<KXImage> drawWithContext(KXContext& context) override;
  bool canDrawInReadersPass(KXContext& context) override;
  void pictureDrawnInReadersPass(KXContext& context) override;

  std::shared_ptr<KXDrawable> input() { return KXFilter::input("input"); }
  void setInput(std::shared_ptr<KXDrawable> drawable) { KXFilter::setInput("input", std::move(drawable)); }

 private:
  uint64_t drawnFrame_ = 0;  // the context frame of the last draw (frames count from 1)
};
