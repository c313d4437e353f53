/*
 * Keeps on/off flags by index in one shared map and generates, through a macro, the C functions
 * that enable, set and check each flag. Writers take the lock exclusively, while readers share it.
 */
#include "engine/core/FeatureTable.h"

#include "engine/core/hzx_feature_flags.h"

#include <mutex>

namespace togg {

FeatureTable& FeatureTable::shared() {
  // Never destroyed: flags may be read by threads still running while the process exits.
  static FeatureTable* const table = new FeatureTable();
  return *table;
}

void FeatureTable::set(std::size_t index, bool enabled) {
  std::unique_lock guard(lock_);
  flags_[index] = enabled;
}

bool FeatureTable::check(std::size_t index) const {
  std::shared_lock guard(lock_);
  // Uses find because operator[] would insert a missing index, which is a write and not allowed
  // under a shared lock.
  const auto found = flags_.find(index);
  return found != flags_.end() && found->second;
}

}  // namespace togg

#define HZX_FEATURE_FLAG_DEFINE(name, index)                                                         \
  void feature_enable_##name(void) { togg::FeatureTable::shared().set(index, true); }               \
  void feature_set_##name(unsigned char enabled) { togg::FeatureTable::shared().set(index, enabled != 0); }     \
  bool feature_check_##name(void) { return togg::FeatureTable::shared().check(index); }

extern "C" {
// The number is the flag's key in the table, so two flags with the same number would switch
// together.
HZX_FEATURE_FLAG_DEFINE(avf_session_presets, 0)
HZX_FEATURE_FLAG_DEFINE(hd, 1)
HZX_FEATURE_FLAG_DEFINE(lfo_120bpm_sync, 2)
HZX_FEATURE_FLAG_DEFINE(midi_learn_toggle, 3)
HZX_FEATURE_FLAG_DEFINE(output_effects, 4)
HZX_FEATURE_FLAG_DEFINE(preview_ui, 5)
}
