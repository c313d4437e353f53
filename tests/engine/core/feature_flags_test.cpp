/*
 * Drives six process-wide feature flags through their C functions for enabling, setting and
 * checking. A table of function pointers lets the tests loop over the flags, while single cases
 * call one flag's functions by name. The flags keep their state from test to test, so each test
 * after the first clears them before it starts. The first test needs the flags unwritten and so
 * has to stay ahead of the others.
 */
#include "engine/core/hzx_feature_flags.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

struct Flag {
  const char* name;
  void (*enable)();
  void (*set)(unsigned char);
  bool (*check)();
};

// Builds a row from the bare name by stringizing and token pasting: FLAG(hd) becomes {"hd",
// feature_enable_hd, feature_set_hd, feature_check_hd}.
#define FLAG(n) Flag{#n, feature_enable_##n, feature_set_##n, feature_check_##n}
const std::array<Flag, 6> kFlags{FLAG(avf_session_presets), FLAG(hd),             FLAG(lfo_120bpm_sync),
                                 FLAG(midi_learn_toggle),   FLAG(output_effects), FLAG(preview_ui)};
#undef FLAG

void resetAll() {
  for (const Flag& f : kFlags) f.set(0);
}

}  // namespace

// Runs first in this process: nothing has written any flag yet.
TEST(FeatureFlags, aFlagNeverWrittenReadsOff) {
  for (const Flag& f : kFlags) EXPECT_FALSE(f.check()) << f.name;
}

TEST(FeatureFlags, setTrueThenFalseLeavesItOffAndEnableTurnsItOn) {
  resetAll();
  feature_set_preview_ui(1);
  feature_set_preview_ui(0);
  EXPECT_FALSE(feature_check_preview_ui());
  feature_enable_preview_ui();
  EXPECT_TRUE(feature_check_preview_ui());
}

TEST(FeatureFlags, anyNonZeroByteSetsTheFlag) {
  resetAll();
  // 0x80 has its lowest bit clear, so a setter that looked at bit 0 alone would fail here.
  feature_set_hd(0x80);
  EXPECT_TRUE(feature_check_hd());
}

TEST(FeatureFlags, writingOneFlagLeavesTheOtherFiveAlone) {
  for (std::size_t written = 0; written < kFlags.size(); ++written) {
    resetAll();
    kFlags[written].enable();
    for (std::size_t i = 0; i < kFlags.size(); ++i) {
      EXPECT_EQ(kFlags[i].check(), i == written) << "after enabling " << kFlags[written].name << ", " << kFlags[i].name;
    }
  }
}

TEST(FeatureFlags, concurrentReadersAndWritersAgree) {
  resetAll();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 2000; ++i) {
        feature_enable_lfo_120bpm_sync();
        // Holds in every thread because nothing writes 0 to this flag after resetAll.
        EXPECT_TRUE(feature_check_lfo_120bpm_sync());
        EXPECT_FALSE(feature_check_midi_learn_toggle());
      }
    });
  }
  for (auto& t : threads) t.join();
}
