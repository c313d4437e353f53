/*
 * Checks the feature and then the context before building anything, gives the new filter its
 * scaler, and then hands it to the renderer and returns the same pointer.
 */
#include "app/modules/filters/VexelOutputEffects.h"

#include "app/modules/filters/VexelFilterOutputLCD.h"
#include "engine/core/hzx_feature_flags.h"
#include "engine/render/renderer/HZXRenderer.h"
#include "platform/kestrix/KXScaler.h"

std::shared_ptr<HZXFilterOutput> VexelOutputEffects::installOnRenderer(HZXRenderer& renderer) {
  if (!feature_check_output_effects()) return nullptr;
  const auto context = renderer.kestrixContext();
  if (!context) return nullptr;
  auto effect = KXFilter::filterWithContext<VexelFilterOutputLCD>(context);
  effect->setScaler(std::make_shared<KXScalerFill>());
  renderer.setOutputFilter(effect);
  return effect;
}
