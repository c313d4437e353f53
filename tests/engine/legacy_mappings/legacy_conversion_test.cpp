// Conversion between the file's stored mappings and the engine's output form: the table of
// kinds, the clamps on load, and a save-then-load round trip.
#include "engine/legacy_mappings/LegacyConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vexel_legacy_rc_mappings {
namespace {

using namespace format::midi;
using hzx::rc::InputHandler;
using hzx::rc::MessageKind;
using hzx::rc::Output;
using hzx::rc::PathMapping;
using format::qrvn_model::Info;

// Channels in these stored records count from 1, while InputHandler counts from 0. The helper
// passes numbers through unchecked, so the table can hold values outside the valid range.
InputCC cc(std::uint64_t channel, std::uint64_t controller) {
  InputCC input;
  input.feature_properties = {channel, controller};
  return input;
}
InputPB pb(std::uint64_t channel) {
  InputPB input;
  input.feature_properties = {channel};
  return input;
}
InputNTG note(std::uint64_t channel, std::uint64_t number) {
  InputNTG input;
  input.feature_properties = {channel, number};
  return input;
}
// Takes the minimum first, but the record stores the maximum first: range(0.2, 0.8) fills {0.8,
// 0.2}.
OutputScalar range(double min, double max) {
  OutputScalar output;
  output.feature_properties = {max, min};
  return output;
}

// The default components give the path "/synth/x/set". An empty optional stands for an output or
// transform that the file has as null.
MappingMidi legacy(Input input, std::optional<OutputScalar> output, std::optional<Transform> transform,
                   std::vector<std::string> components = {"synth", "x", "set"}) {
  MappingMidi mapping;
  mapping.feature_properties.address.feature_properties.components = std::move(components);
  mapping.feature_properties.input = std::move(input);
  mapping.feature_properties.output = std::move(output);
  mapping.feature_properties.transform = std::move(transform);
  return mapping;
}

// The input has a natural kind, and the presence of a transform switches it. A control change or
// pitch bend is a number and a note is a gate. With a transform, a control change becomes a gate
// and a note becomes a number, whether the transform is a threshold or a slew. A gate has no
// range, so the 0.3 to 0.4 of the threshold case is dropped.
TEST(LegacyConversion, loadingChoosesTheKindByInputAndTransformAndClampsNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    MappingMidi mapping;
    PathMapping expected;
  };
  // The stored channel is lowered by one and kept within 0 to 15: 1 gives 0, 16 gives 15, 0 stays
  // 0, and 17 and 300 give 15. Controllers and notes stop at 127. A missing range means 0 to 1.
  // Each end of a given range is clamped by itself, so 1.5 to -0.2 becomes 1 to 0 and stays
  // reversed, and NaN becomes 1.
  const Case cases[] = {
      {"control change to a number", legacy(cc(1, 7), range(0, 1), std::nullopt),
       {"/synth/x/set", Output::number(InputHandler::controlChange(0, 7), 0, 1)}},
      {"channel 16 and controller 200", legacy(cc(16, 200), range(0.2, 0.8), std::nullopt),
       {"/synth/x/set", Output::number(InputHandler::controlChange(15, 127), 0.2, 0.8)}},
      {"channel 0 gives 0", legacy(pb(0), std::nullopt, std::nullopt),
       {"/synth/x/set", Output::number(InputHandler::pitchBend(0), 0, 1)}},
      {"channel 17 gives 15", legacy(pb(17), range(0, 1), std::nullopt),
       {"/synth/x/set", Output::number(InputHandler::pitchBend(15), 0, 1)}},
      {"channel above 255 gives 15, note 300 gives 127", legacy(note(300, 300), std::nullopt, std::nullopt),
       {"/synth/x/set", Output::gate(InputHandler::noteToGate(15, 127))}},
      {"range clamped each end, order kept", legacy(cc(1, 1), range(1.5, -0.2), std::nullopt),
       {"/synth/x/set", Output::number(InputHandler::controlChange(0, 1), 1, 0)}},
      {"range not a number gives 1", legacy(cc(1, 1), range(nan, nan), std::nullopt),
       {"/synth/x/set", Output::number(InputHandler::controlChange(0, 1), 1, 1)}},
      {"control change through a threshold is a gate", legacy(cc(2, 3), range(0.3, 0.4), TransformThreshold{}),
       {"/synth/x/set", Output::gate(InputHandler::controlChange(1, 3))}},
      {"control change through a slew is a gate too", legacy(cc(2, 3), std::nullopt, TransformSlew{}),
       {"/synth/x/set", Output::gate(InputHandler::controlChange(1, 3))}},
      {"note through a slew is a number", legacy(note(1, 60), range(0.25, 0.75), TransformSlew{}),
       {"/synth/x/set", Output::number(InputHandler::noteToGate(0, 60), 0.25, 0.75)}},
      {"note through a threshold is a number", legacy(note(1, 60), std::nullopt, TransformThreshold{}),
       {"/synth/x/set", Output::number(InputHandler::noteToGate(0, 60), 0, 1)}},
      {"no components give /", legacy(cc(1, 1), std::nullopt, std::nullopt, {}),
       {"/", Output::number(InputHandler::controlChange(0, 1), 0, 1)}},
      {"an empty component stays a segment", legacy(cc(1, 1), std::nullopt, std::nullopt, {"synth", "", "x"}),
       {"/synth//x", Output::number(InputHandler::controlChange(0, 1), 0, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer depends on whether a transform is stored, not on its type or on the input.
    EXPECT_EQ(legacy_has_conversion_transform(c.mapping), c.mapping.feature_properties.transform.has_value());
    // The path is a slash before each component, so {"synth", "", "x"} gives "/synth//x". An empty
    // list gives "/".
    EXPECT_EQ(convert_legacy_mapping("NS.object.0", c.mapping), c.expected);
  }
}

TEST(LegacyConversion, savingWritesTheRecordsOfEachKind) {
  const MappingMidi gateByNumber =
      convert_to_legacy_mapping({"//synth/pad//gate/", Output::gate(InputHandler::controlChange(15, 9))});
  // Saving drops empty segments, while loading keeps them. A path with a doubled or trailing slash
  // therefore does not come back from a round trip as it was.
  EXPECT_EQ(gateByNumber.feature_properties.address.feature_properties.components,
            (std::vector<std::string>{"synth", "pad", "gate"}));
  // Saving adds the one that loading takes away: 15 becomes 16.
  EXPECT_EQ(std::get<InputCC>(gateByNumber.feature_properties.input).feature_properties.channel, 16u);
  ASSERT_TRUE(gateByNumber.feature_properties.transform);
  // A gate from a control change needs a transform in the file, or loading would make it a number.
  // Saving writes a threshold of 0.5 for it.
  EXPECT_EQ(std::get<TransformThreshold>(*gateByNumber.feature_properties.transform).feature_properties.threshold, 0.5);
  // A gate has no range to store.
  EXPECT_FALSE(gateByNumber.feature_properties.output);

  const MappingMidi numberByNote =
      convert_to_legacy_mapping({"/synth/a/set", Output::number(InputHandler::noteToGate(0, 64), 0.25, 0.5)});
  EXPECT_EQ(std::get<InputNTG>(numberByNote.feature_properties.input).feature_properties,
            (InputNTGFeatureProperties{1, 64}));
  ASSERT_TRUE(numberByNote.feature_properties.transform);
  // A number from a note needs a transform for the same reason, but here it is a slew.
  const auto& slew = std::get<TransformSlew>(*numberByNote.feature_properties.transform);
  EXPECT_TRUE(slew.model_info.features.entries.empty());
  ASSERT_TRUE(numberByNote.feature_properties.output);
  // Maximum first: the range 0.25 to 0.5 is stored as {0.5, 0.25}.
  EXPECT_EQ(numberByNote.feature_properties.output->feature_properties, (OutputScalarFeatureProperties{0.5, 0.25}));

  const MappingMidi bend = convert_to_legacy_mapping({"/", Output::number(InputHandler::pitchBend(4), 0, 1)});
  // The root path "/" has no segments, which is the reverse of loading an empty list.
  EXPECT_TRUE(bend.feature_properties.address.feature_properties.components.empty());
  EXPECT_EQ(std::get<InputPB>(bend.feature_properties.input).model_info, Info::placeholder_and_coded({"channel"}));
  EXPECT_EQ(bend.model_info, mappingInfo());
  EXPECT_EQ(bend.feature_properties.address.model_info.unknown_class_behavior,
            format::qrvn_model::UnknownClassBehavior::Fail);
}

TEST(LegacyConversion, savingThenLoadingGivesTheSameMapping) {
  // The mappings cover numbers and gates from a control change, a pitch bend or a note, with
  // channels and controllers at their limits and one reversed range. The values are in range and
  // the paths have no empty segments, because clamped numbers and dropped segments would not come
  // back the same.
  const PathMapping mappings[] = {
      {"/synth/mixer/controlA/set", Output::number(InputHandler::controlChange(0, 7), 0, 1)},
      {"/synth/mixer/controlB/set", Output::number(InputHandler::controlChange(15, 127), 0.75, 0.25)},
      {"/synth/lfo/freq/set", Output::number(InputHandler::pitchBend(8), 0.1, 0.9)},
      {"/synth/pad/gate", Output::gate(InputHandler::noteToGate(9, 36))},
      {"/synth/pad/other", Output::gate(InputHandler::pitchBend(2))},
      {"/synth/note/number", Output::number(InputHandler::noteToGate(3, 0), 0, 1)},
  };
  for (const PathMapping& mapping : mappings) {
    SCOPED_TRACE(mapping.path);
    // Exact equality is right even for 0.1 and 0.9: values within 0 to 1 are carried over without
    // arithmetic.
    EXPECT_EQ(convert_legacy_mapping("NS.object.0", convert_to_legacy_mapping(mapping)), mapping);
  }
}

}  // namespace
}  // namespace vexel_legacy_rc_mappings
