/*
 * Scales each axis by input over output: 100 onto 200 gives 0.5; empty or equal sizes give
 * identity.
 */
#include "platform/kestrix/KXScaler.h"

std::array<float, 4> KXScalerFill::inputMap(KXSize input, KXSize output) const {
  if (input.isEmpty() || output.isEmpty() || input == output) return {1.0f, 1.0f, 0.0f, 0.0f};
  return {float(input.width) / float(output.width), float(input.height) / float(output.height), 0.0f, 0.0f};
}
