// The mapping JSON that crosses between the engine and the user interface.
//
// Written compact (no white space), keys in this order; integers in decimal, doubles in the
// shortest form that reads back to the same value, whole values with ".0":
//   mapping object   {"address":u16,
//                     "input_handler":{"ControlChange":{"channel":u8,"controller":u8}}
//                                   | {"NoteToGate":{"channel":u8,"note":u8}}
//                                   | {"PitchBend":{"channel":u8}},
//                     "mapping_id":u64,
//                     "transforms":[ {"tag":"GateToNumberSimple"}
//                                  | {"tag":"NumberToGateThreshold","threshold":double}
//                                  | {"tag":"NumberRange","min_value":double,"max_value":double}, ...]}
//   mappings added   {"mappings":[mapping object, ...]}
//   mappings removed {"mapping_ids":[u64, ...]}
//
// Read (one mapping object, from the user interface): white space may surround it, nothing else
// may follow; the four keys are required in any order, unknown keys ignored, a key given twice is
// an error; integers must fit their type; "input_handler" holds exactly one input; every transform
// names its "tag" and carries its fields. Stateless; any thread.
#pragma once

#include "engine/remote/MappingRuntime.h"
#include "engine/remote/MappingStorage.h"

#include <string>
#include <string_view>
#include <variant>

namespace hzx::rc::json {

struct ReadMapping {
  std::uint16_t address = 0;
  InputHandler input;  // as read, not yet clamped
  std::uint64_t mapping_id = 0;
  std::vector<Transform> transforms;
};

struct ReadError {
  std::string description;
};

std::variant<ReadMapping, ReadError> readMappingObject(std::string_view text);

// One mapping as the user interface sends it: read, input clamped (channel above 15 -> 15,
// controller and note above 127 -> 127) and turned into its output form. A text that does not
// read gives the error; a mapping that no output form accepts gives none.
std::variant<std::optional<MappingAddressed>, ReadError> readMappingForAdding(std::string_view text);

std::string writeMappingObject(std::uint64_t identifier, const MappingRuntime& runtime);
// Each mapping written with its canonical transforms (MappingRuntime::from).
std::string writeMappingsAdded(const std::map<std::uint64_t, MappingAddressed>& added);
std::string writeMappingsRemoved(const std::set<std::uint64_t>& removed);

}  // namespace hzx::rc::json
