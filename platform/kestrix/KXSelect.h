// A drawable standing for one of several alternatives, the one its choice (KXChoice) selects. Drawing
// it draws that alternative: it has no pass of its own, and a fused chain walks through it to the
// alternative as if the reader read that directly, so its programs are those of the chain without the
// select. What the layer gains: it knows the other alternatives, and builds the programs of the chains
// they make before the choice flips (KXFusionPlan::buildAhead); drawn itself, by a reader that does not
// walk through it (one that draws itself, or the frame's end, also after a walk went through it in the
// same frame), it has the chains its other alternatives end planned (KXContext::queueAlternativesAhead). An alternative not set draws black.
// Owned by whoever holds it (modules, ports); drawn on the thread that has the context current.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kestrix/KXDrawable.h"

class KXChoice;

class KXSelect : public KXDrawable {
 public:
  // As many alternatives as the choice has.
  explicit KXSelect(std::shared_ptr<KXChoice> choice);

  // Nothing changes when `drawable` is the alternative already (set each frame, allocating nothing).
  void setAlternative(size_t index, std::shared_ptr<KXDrawable> drawable);
  KXDrawable* alternative(size_t index) const;
  KXDrawable* selected() const;
  const std::shared_ptr<KXChoice>& choice() const { return choice_; }

  std::shared_ptr<KXImage> drawWithContext(KXContext& context) override;
  std::shared_ptr<KXImage> pictureWithoutDrawing(KXContext& context) override;
  KXFilter* asFilter() override;
  KXSelect* asSelect() override { return this; }

 private:
  std::shared_ptr<KXChoice> choice_;
  std::vector<std::shared_ptr<KXDrawable>> alternatives_;
  // Drawn itself in every frame from `directSince_` to `directFrame_` (a walk through it does not draw
  // it): from the second such frame on, it plans its alternatives' chains itself.
  bool drawnDirectly_ = false;
  uint64_t directFrame_ = 0;
  uint64_t directSince_ = 0;
  // The index, the chain drawn and the context's count of new chain shapes when the other alternatives'
  // chains were last queued ahead.
  size_t aheadQueuedIndex_ = size_t(-1);
  uint64_t aheadQueuedChain_ = 0;
  uint64_t aheadQueuedShapes_ = 0;
};
