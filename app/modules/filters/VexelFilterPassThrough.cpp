/*
 * Copies the input's colour into a kept picture and uses a frame number to hold that to one draw
 * per frame, whichever pass does it.
 */
#include "app/modules/filters/VexelFilterPassThrough.h"

#include "platform/kestrix/KXContext.h"
#include "platform/kestrix/KXImage.h"

namespace {

const char* const kKernel =
    "void main() {\n"
    "  kx_output = texture(kx_input, kx_location).rgb;\n"
    "}\n";

}  // namespace

VexelFilterPassThrough::VexelFilterPassThrough() { setKeepsItsOwnPicture(true); }

std::string VexelFilterPassThrough::kernelSource() { return kKernel; }
std::vector<std::string> VexelFilterPassThrough::inputNames() { return {"input"}; }

std::shared_ptr<KXImage> VexelFilterPassThrough::drawWithContext(KXContext& context) {
  // Warming passes keep no picture: they always draw.
  const bool warming = context.isWarming();
  // The frame number alone is not enough: there must also be a picture to return.
  if (!warming && drawnFrame_ == context.frameNumber() && cachedOutput()) return cachedOutput();
  auto result = KXFilter::drawWithContext(context);
  // Recording a warming pass would make the frame's real draw look already done.
  if (!warming) drawnFrame_ = context.frameNumber();
  return result;
}

bool VexelFilterPassThrough::canDrawInReadersPass(KXContext& context) {
  // After a draw in frame 7 this is false until frame 8.
  return context.isWarming() || drawnFrame_ != context.frameNumber();
}

void VexelFilterPassThrough::pictureDrawnInReadersPass(KXContext& context) {
  if (!context.isWarming()) drawnFrame_ = context.frameNumber();
}
