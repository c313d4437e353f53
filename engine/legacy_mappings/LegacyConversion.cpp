/*
 * Converts a single MIDI mapping between the legacy model and PathMapping, in both directions. The
 * legacy model implies the output type by the input kind and the presence of a transform, while
 * PathMapping states gate or number outright. Legacy channels count from 1 and engine channels
 * from 0, and the control path is a component list on one side and a slash-separated string on the
 * other.
 */
#include "engine/legacy_mappings/LegacyConversion.h"

#include <algorithm>
#include <cmath>

namespace vexel_legacy_rc_mappings {
namespace {

using namespace format::midi;
using hzx::rc::InputHandler;
using hzx::rc::MessageKind;
using hzx::rc::Output;
using hzx::rc::PathMapping;

// Zero is tested first because 0 - 1 would wrap to a huge number and clamp to 15. Clamping before
// narrowing matters too: 257 gives 15, whereas cutting 256 to a byte would give 0.
std::uint8_t engineChannel(std::uint64_t legacy) { return static_cast<std::uint8_t>(legacy == 0 ? 0 : std::min<std::uint64_t>(legacy - 1, 15)); }
std::uint8_t engineNumber(std::uint64_t legacy) { return static_cast<std::uint8_t>(std::min<std::uint64_t>(legacy, 127)); }
// Reverse of engineChannel for 0 to 15; a legacy channel 0 therefore comes back as 1.
std::uint64_t legacyChannel(std::uint8_t channel) { return std::min<std::uint64_t>(channel + 1u, 16); }

double clampedEnd(double value) {
  // std::clamp would pass NaN through, since every comparison with it is false.
  if (std::isnan(value)) return 1.0;
  return std::clamp(value, 0.0, 1.0);
}

std::string controlPath(const std::vector<std::string>& components) {
  std::string path;
  for (const std::string& component : components) path += "/" + component;
  return path.empty() ? "/" : path;
}

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // Empty pieces are skipped, so "/a//b/" gives "a" and "b", and "/" gives an empty list, which
  // controlPath turns back into "/".
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) pieces.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace

bool legacy_has_conversion_transform(const MappingMidi& mapping) {
  return mapping.feature_properties.transform.has_value();
}

PathMapping convert_legacy_mapping(const std::string& member_key, MappingMidi mapping) {
  (void)member_key;  // members are delivered in document order; their keys carry no meaning
  const bool converts = legacy_has_conversion_transform(mapping);
  MappingFeatureProperties& p = mapping.feature_properties;

  InputHandler input;
  if (auto* cc = std::get_if<InputCC>(&p.input)) {
    input = InputHandler::controlChange(engineChannel(cc->feature_properties.channel),
                                        engineNumber(cc->feature_properties.controller));
  } else if (auto* pb = std::get_if<InputPB>(&p.input)) {
    input = InputHandler::pitchBend(engineChannel(pb->feature_properties.channel));
  } else {
    const auto& note = std::get<InputNTG>(p.input).feature_properties;
    input = InputHandler::noteToGate(engineChannel(note.channel), engineNumber(note.note));
  }

  // A transform flips the natural output of the input. A controller without one gives a number and
  // with one a gate; a note without one gives a gate and with one a number. Only its presence
  // counts, not its kind.
  const bool gate = input.isNumberInput() == converts;  // a note without, or a number through a transform
  PathMapping result{controlPath(p.address.feature_properties.components), Output::gate(input)};
  if (!gate) {
    // A mapping without an output record gets the full range. The ends are clamped separately and
    // not sorted, so a reversed range such as 0.8 to 0.2 is kept.
    double min = 0.0;
    double max = 1.0;
    if (p.output) {
      min = clampedEnd(p.output->feature_properties.min_value);
      max = clampedEnd(p.output->feature_properties.max_value);
    }
    result.output = Output::number(input, min, max);
  }
  return result;
}

MappingMidi convert_to_legacy_mapping(PathMapping mapping) {
  using format::qrvn_model::Info;
  MappingMidi result;
  result.model_info = mappingInfo();
  MappingFeatureProperties& p = result.feature_properties;
  p.address.feature_properties.components = components(mapping.path);
  p.address.model_info = addressInfo();

  const InputHandler& input = mapping.output.input;
  switch (input.kind) {
    case InputHandler::Kind::ControlChange: {
      InputCC cc;
      cc.feature_properties = {legacyChannel(input.channel), input.number};
      cc.model_info = Info::placeholder_and_coded({"channel", "controller"});
      p.input = std::move(cc);
      break;
    }
    case InputHandler::Kind::PitchBend: {
      InputPB pb;
      pb.feature_properties = {legacyChannel(input.channel)};
      pb.model_info = Info::placeholder_and_coded({"channel"});
      p.input = std::move(pb);
      break;
    }
    case InputHandler::Kind::NoteToGate: {
      InputNTG note;
      note.feature_properties = {legacyChannel(input.channel), input.number};
      note.model_info = Info::placeholder_and_coded({"channel", "note"});
      p.input = std::move(note);
      break;
    }
  }

  const bool gate = mapping.output.output == MessageKind::Gate;
  // Inverse of the test in convert_legacy_mapping: a transform is written only when input and
  // output types differ, threshold for number to gate and slew for gate to number. Adding one to a
  // matching pair would flip its type when read back.
  if (gate && input.isNumberInput()) {
    TransformThreshold threshold;
    threshold.feature_properties.threshold = 0.5;  // the output form carries no threshold
    threshold.model_info = Info::placeholder_and_coded({"threshold"});
    p.transform = Transform{std::move(threshold)};
  } else if (!gate && !input.isNumberInput()) {
    p.transform = Transform{TransformSlew{slewInfo()}};
  }
  if (!gate) {
    OutputScalar output;
    // Positional and maximum first; both values are doubles, so swapping them would compile and
    // reverse the range.
    output.feature_properties = {mapping.output.max_value, mapping.output.min_value};
    output.model_info = Info::placeholder_and_coded({"minValue", "maxValue"});
    p.output = std::move(output);
  }
  return result;
}

}  // namespace vexel_legacy_rc_mappings
