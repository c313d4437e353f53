// Six process-wide on/off switches, set by the application at launch and read by the parts they
// guard. A flag never written reads as off. Any thread may call any of these. Plain C.
//
//   index  name                  what reads it
//   0      avf_session_presets   camera capture set-up
//   1      hd                    output size (off: 640 x 480 and no output-size settings)
//   2      lfo_120bpm_sync       the LFO modules
//   3      midi_learn_toggle     nothing
//   4      output_effects        window and output settings (output effect filters)
//   5      preview_ui            the main preview view
//
// feature_set_* takes one byte: any non-zero value turns the flag on.
#ifndef HZX_FEATURE_FLAGS_H
#define HZX_FEATURE_FLAGS_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HZX_FEATURE_FLAG_EXPORTS(name)          \
  void feature_enable_##name(void);             \
  void feature_set_##name(unsigned char enabled);      \
  bool feature_check_##name(void);

HZX_FEATURE_FLAG_EXPORTS(avf_session_presets)
HZX_FEATURE_FLAG_EXPORTS(hd)
HZX_FEATURE_FLAG_EXPORTS(lfo_120bpm_sync)
HZX_FEATURE_FLAG_EXPORTS(midi_learn_toggle)
HZX_FEATURE_FLAG_EXPORTS(output_effects)
HZX_FEATURE_FLAG_EXPORTS(preview_ui)

#undef HZX_FEATURE_FLAG_EXPORTS

#ifdef __cplusplus
}
#endif

#endif
