// The application's choice of output effect: with the feature `output_effects` on, the LCD look
// becomes the renderer's output filter (on the renderer's GPU context, with a fill scaler); with it
// off the renderer keeps its plain output filter. The CRT and LED-wall looks are not installed.
// Main thread, at start-up, before the renderer's timer runs.
#pragma once

#include <memory>

class HZXFilterOutput;
class HZXRenderer;

class VexelOutputEffects {
 public:
  // The filter installed; null (and the renderer untouched) when the feature is off or the
  // renderer has no GPU context.
  static std::shared_ptr<HZXFilterOutput> installOnRenderer(HZXRenderer& renderer);
};
