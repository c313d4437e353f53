#include "app/modules/filters/VexelFilterTrails.h"

#include <QOpenGLFunctions_3_3_Core>

#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"
#include "platform/kestrix/KXImageAccumulator.h"

namespace {

const char* const kKernel =
    "void main() {\n"
    "  vec3 current = texture(kx_input, kx_location).rgb;\n"
    "  vec3 previous = texture(kx_feedbackIn, kx_location).rgb;\n"
    "  kx_output = max(current, previous * kx_control);\n"
    "}\n";

}  // namespace

VexelFilterTrails::VexelFilterTrails() {
  // Known before its first draw: a reader's walk takes it as a kept stage from the start.
  setKeepsItsOwnPicture(true);  // the feedback reads this picture next frame
}

std::string VexelFilterTrails::kernelSource() { return kKernel; }
std::vector<std::string> VexelFilterTrails::inputNames() { return {"input", "feedbackIn"}; }
std::vector<std::string> VexelFilterTrails::controlNames() { return {"control"}; }

void VexelFilterTrails::prepareWithContext(KXContext& context) {
  // The feedback lives in the filter from now on. Made before the first draw: a chain ending in the
  // filter may be planned ahead before it draws (an alternative a select has not drawn yet), and its
  // feedback is then read as it will be (a black texture, KXImageAccumulator), not as nothing.
  feedback_ = KXImageAccumulator::accumulatorWithContext(context.shared_from_this());
  KXFilter::setInput("feedbackIn", feedback_);
}

void VexelFilterTrails::prepareFeedback(KXContext& context) {
  if (!feedback_) prepareWithContext(context);
  // Not drawn in the frame before (its reader drew something else meanwhile): what it holds is an old
  // trace. The trace starts over from this frame's input, which is what a black feedback gives
  // (max(current, 0)); its picture is a texture, so the program is that of the frames after.
  if (drawnFrame_ != 0 && drawnFrame_ + 1 < context.frameNumber() && feedback_->image()) feedback_->setImage(nullptr);
}

std::shared_ptr<KXImage> VexelFilterTrails::drawWithContext(KXContext& context) {
  // Met again inside its own input chain: the last picture stands in, as for any cycle.
  if (drawing_) return cachedOutput() ? cachedOutput() : context.blackImage();
  drawing_ = true;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{drawing_};
  prepareFeedback(context);

  // One step of the feedback per frame: a second draw in the same frame (the main output's copy for a
  // feedback loop takes the picture during the pull, the sRGB pass again after it) answers the same
  // picture instead of folding the trace in twice.
  // Warming passes are no step of the feedback (their pictures are not kept): they always draw.
  const bool warming = context.isWarming();
  if (!warming && drawnFrame_ == context.frameNumber() && cachedOutput()) return cachedOutput();

  std::shared_ptr<KXImage> result;
  if (float(control()) > 0.0f) {
    context.makeCurrentContext();
    // Before its first picture the feedback reads as a black texture (KXContext::blackPicture): the
    // program of the first frame is that of the frames after.
    // The layer's own draw: the cached picture while nothing changed, else one pass that also runs the
    // pointwise chain feeding it (the kaleidoscope, the oscillators and the mixer).
    result = KXFilter::drawWithContext(context);
    context.executeOpenGLNoContextSwitch([&] { context.functions().glFlush(); });
  } else {
    if (auto cached = validCachedOutputForContext(context)) {
      if (!warming) drawnFrame_ = context.frameNumber();
      return cached;
    }
    const auto source = input();
    result = source ? source->drawWithContext(context) : context.blackImage();
    setCachedOutput(result);
  }
  feedback_->setImage(result);
  if (!warming) drawnFrame_ = context.frameNumber();
  return result;
}

bool VexelFilterTrails::canDrawInReadersPass(KXContext& context) {
  // Only the kernel's own step, once a frame (warming passes are no step). Also at 0, where the kernel
  // gives the input as a draw of its own passes it (max(current, previous * 0)): a plan made while it is
  // at 0 (the layer planning the frames with it on, KXFusionPlan::buildAhead) is that of those frames.
  prepareFeedback(context);
  return context.isWarming() || drawnFrame_ != context.frameNumber();
}

void VexelFilterTrails::pictureDrawnInReadersPass(KXContext& context) {
  if (context.isWarming()) return;  // no picture, no step of the feedback
  feedback_->setImage(cachedOutput());
  drawnFrame_ = context.frameNumber();
}
