// What a video-input state needs of the module that owns it. Main thread, except kestrixContext.
#pragma once

#include <memory>

class HZXVideoInputState;
class KXContext;

class HZXVideoInputStateDelegate {
 public:
  virtual ~HZXVideoInputStateDelegate() = default;
  virtual std::shared_ptr<KXContext> kestrixContext() = 0;
  // True when the working patch keeps its own video sources.
  virtual bool saveVideoSourcesWithCurrentPatch() = 0;
  // The module clears the output this state feeds.
  virtual void clearPortImageForVideoInputState(HZXVideoInputState& state) = 0;
  // The module lights or darkens the source's LED.
  virtual void hasSelectedSourceUpdated(bool hasSelectedSource, HZXVideoInputState& state) = 0;
};
