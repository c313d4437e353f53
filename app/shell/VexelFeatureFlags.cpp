/*
 * Turns on the 120 BPM LFO sync through the engine's own call.
 */
#include "app/shell/VexelFeatureFlags.h"

#include "engine/core/hzx_feature_flags.h"

void VexelFeatureFlags::setup() {
    feature_enable_lfo_120bpm_sync();
}
