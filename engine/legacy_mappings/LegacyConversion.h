// Between the file's stored mappings and the engine's output form (a control path with a gate or
// number output, its input and, for a number, its range). Pure functions; any thread.
//
//   output form                          input      transform            output
//   gate fed by a note                   InputNTG   absent               absent
//   gate fed by a control change / bend  InputCC/PB TransformThreshold   absent
//   number fed by a control change/bend  InputCC/PB absent               OutputScalar (range)
//   number fed by a note                 InputNTG   TransformSlew        OutputScalar (range)
//
// The file counts channels from 1, the engine from 0. Loading clamps: channel (n - 1, 0 for 0) to
// 0..15, controller and note to 0..127, each end of the range to 0..1 (not a number gives 1); a
// missing output gives 0..1. Whichever transform is present only says "a conversion happens":
// loading selects the row by the input kind and whether a transform is there.
#pragma once

#include "engine/legacy_mappings/LegacyModel.h"
#include "engine/remote/Output.h"

#include <string>

namespace vexel_legacy_rc_mappings {

bool legacy_has_conversion_transform(const format::midi::MappingMidi& mapping);
hzx::rc::PathMapping convert_legacy_mapping(const std::string& member_key, format::midi::MappingMidi mapping);
format::midi::MappingMidi convert_to_legacy_mapping(hzx::rc::PathMapping mapping);

}  // namespace vexel_legacy_rc_mappings
