// The own-pass programs of every kind of filter the program draws (the modules' filters, the engine's
// and the layer's), queued on the renderer's program builder at start-up: before the first patch is
// made, so that on a cold shader cache they are built side by side on the builder's threads while the
// splash shows, and the patch's first frame and a later patch's find them built. The kinds the patch
// being made needs go first (the layer moves a program a filter asks for to the front).
// Main thread, at start-up, once the renderer has its GPU context.
#pragma once

#include <memory>

class KXContext;

class VexelFilterPrograms {
 public:
  // Nothing when the context builds no programs ahead.
  static void prepareAhead(const std::shared_ptr<KXContext>& context);
};
