/*
 * Supplies the default factory, which makes a new HZXPatch per call.
 */
#include "engine/model/patch/HZXRackConfig.h"

#include "engine/model/patch/HZXPatch.h"

HZXRackConfig::HZXRackConfig() : patchClass_([] { return std::make_shared<HZXPatch>(); }) {}
