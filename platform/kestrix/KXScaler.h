// How a filter maps its output pixels onto its input when their sizes differ. A scaler answers
// the map from an output pixel position to input coordinates as scale (x, y) and offset (x, y):
// input = output * scale + offset. Immutable; any thread.
#pragma once

#include <array>

#include "platform/kestrix/KXTypes.h"

class KXScaler {
 public:
  virtual ~KXScaler() = default;
  virtual std::array<float, 4> inputMap(KXSize input, KXSize output) const = 0;
};

// Stretches the whole input over the whole output (both axes independently), so the output size
// is filled. Also what a filter without a scaler does.
class KXScalerFill : public KXScaler {
 public:
  std::array<float, 4> inputMap(KXSize input, KXSize output) const override;
};
