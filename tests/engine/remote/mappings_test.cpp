/*
 * Follows a MIDI message on its way to an addressed output: the input stage turns a matching
 * message into a gate or a number, the transforms reshape or drop it, and the storage runs this
 * for the mappings it holds. It also checks the translation between the compact Output form and
 * its transform chain in both directions. The storage tests depend on call order, because
 * identifiers count up from 0 and the MappingChanges record accumulates until it is cleared.
 */
#include "engine/remote/MappingRuntime.h"
#include "engine/remote/SimpleStorage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hzx::rc {
namespace {

using Kind = MessageData::Kind;

// Goes through MappingRuntime::from, so the tests see the transform list derived from the output
// form and not one they wrote themselves.
MappingRuntime runtimeOf(Output output, std::uint16_t address = 1) {
  return MappingRuntime::from(MappingAddressed{output, address});
}

// Gives gates, numbers and dropped messages one text form, so that a table can hold them in a
// single column. std::to_string prints six decimals, which also hides rounding noise: a result
// next to 0.8 reads "0.800000".
std::string describe(const std::optional<HZXRCMessage>& message) {
  if (!message) return "none";
  if (isGate(*message)) return message->value.gate ? "Gate(on)" : "Gate(off)";
  return "Number(" + std::to_string(message->value.number) + ")";
}

TEST(InputStage, controlChangeScalesValueBy127) {
  const InputHandler input = InputHandler::controlChange(0, 7);
  // The divisor is 127, so that the top value reaches exactly 1.0. No step then falls on one half:
  // 63/127 = 0.496063 and 64/127 = 0.503937.
  const std::pair<std::uint8_t, double> cases[] = {{0, 0.0}, {63, 0.496063}, {64, 0.503937}, {127, 1.0}};
  for (auto [value, expected] : cases) {
    auto message = inputMessage(input, MessageData::controlChange(0, 7, value));
    ASSERT_TRUE(message && isNumber(*message));
    // The conversion to int makes the failure text show a number; a std::uint8_t would be streamed
    // as a character.
    EXPECT_NEAR(message->value.number, expected, 1e-6) << int(value);
  }
}

TEST(InputStage, pitchBendScalesBy16383) {
  const InputHandler input = InputHandler::pitchBend(2);
  // The wheel's centre is 8192/16383 = 0.500031, slightly above one half, so a threshold of 0.5
  // counts a centred wheel as on.
  const std::pair<std::uint16_t, double> cases[] = {{0, 0.0}, {8192, 0.500031}, {16383, 1.0}};
  for (auto [value, expected] : cases) {
    auto message = inputMessage(input, MessageData::pitchBend(2, value));
    ASSERT_TRUE(message);
    EXPECT_NEAR(message->value.number, expected, 1e-6);
  }
}

TEST(InputStage, eachInputMatchesOnlyItsKindChannelAndNumber) {
  struct Case {
    InputHandler input;
    MessageData message;
    const char* expected;
  };
  // The first two rows match, and velocity 5 shows that a gate does not carry the velocity. The
  // other rows are mismatches in note, controller, channel or kind. The rows with number 0 make
  // sure that an input on channel 0 and controller 0 does not accept a message of another kind
  // whose fields happen to be zero.
  const Case cases[] = {
      {InputHandler::noteToGate(1, 60), MessageData::noteOn(1, 60, 5), "Gate(on)"},
      {InputHandler::noteToGate(1, 60), MessageData::noteOff(1, 60, 64), "Gate(off)"},
      {InputHandler::noteToGate(1, 60), MessageData::noteOn(1, 61, 5), "none"},
      {InputHandler::noteToGate(1, 60), MessageData::noteOn(2, 60, 5), "none"},
      {InputHandler::noteToGate(1, 60), MessageData::clock(), "none"},
      {InputHandler::noteToGate(1, 60), MessageData::controlChange(1, 60, 5), "none"},
      {InputHandler::controlChange(0, 7), MessageData::controlChange(0, 8, 5), "none"},
      {InputHandler::controlChange(0, 7), MessageData::controlChange(1, 7, 5), "none"},
      {InputHandler::controlChange(0, 7), MessageData::noteOn(0, 7, 5), "none"},
      {InputHandler::controlChange(0, 0), MessageData::clock(), "none"},
      {InputHandler::pitchBend(3), MessageData::pitchBend(4, 100), "none"},
      {InputHandler::pitchBend(0), MessageData::controlChange(0, 0, 1), "none"},
  };
  for (const Case& c : cases) {
    // With an input and no transforms, handle passes on the result of the input stage unchanged.
    MappingRuntime runtime;
    runtime.input = c.input;
    EXPECT_EQ(describe(runtime.handle(c.message)), c.expected);
  }
}

TEST(Transforms, eachTransformOnEachMessageKind) {
  struct Case {
    Transform transform;
    HZXRCMessage in;
    const char* expected;
  };
  // A threshold includes its own value, and a comparison with NaN is false, hence the off gates. A
  // range computes min + value * (max - min) and then clamps the result, not its limits: 0.9 in
  // 0..2 gives 1.8 and so 1.0, and 0.5 in -1..0 gives -0.5 and so 0.0. A message of the wrong kind
  // is dropped.
  const Case cases[] = {
      {Transform::gateToNumberSimple(), gateMessage(true), "Number(1.000000)"},
      {Transform::gateToNumberSimple(), gateMessage(false), "Number(0.000000)"},
      {Transform::gateToNumberSimple(), numberMessage(0.3), "none"},
      {Transform::numberToGateThreshold(0.5), numberMessage(0.5), "Gate(on)"},
      {Transform::numberToGateThreshold(0.5), numberMessage(0.49), "Gate(off)"},
      {Transform::numberToGateThreshold(0.5), numberMessage(NAN), "Gate(off)"},
      {Transform::numberToGateThreshold(NAN), numberMessage(1.0), "Gate(off)"},
      {Transform::numberToGateThreshold(0.5), gateMessage(true), "none"},
      {Transform::numberRange(0.2, 0.8), numberMessage(0.5), "Number(0.500000)"},
      {Transform::numberRange(0.2, 0.8), numberMessage(1.0), "Number(0.800000)"},
      {Transform::numberRange(0.8, 0.2), numberMessage(0.0), "Number(0.800000)"},
      {Transform::numberRange(0.0, 2.0), numberMessage(0.9), "Number(1.000000)"},
      {Transform::numberRange(-1.0, 0.0), numberMessage(0.5), "Number(0.000000)"},
      {Transform::numberRange(0.0, 1.0), gateMessage(true), "none"},
  };
  // The case is taken by value so that apply works on a modifiable copy. A threshold that has seen
  // no message yet always reports, which the rows with gates rely on.
  for (Case c : cases) EXPECT_EQ(describe(c.transform.apply(c.in)), c.expected);
}

TEST(Transforms, thresholdEmitsOnlyChangesAndAlwaysTheFirstValue) {
  MappingRuntime runtime = runtimeOf(Output::gate(InputHandler::controlChange(0, 1)));
  std::vector<std::string> emitted;
  // Against the threshold 0.5 the values are 0.079, 0.551, 0.630 and 0.236. The first gives off
  // although nothing changed, the third stays on and is held back. All four must go through the
  // same runtime, since it remembers the last gate.
  for (std::uint8_t value : {10, 70, 80, 30}) emitted.push_back(describe(runtime.handle(MessageData::controlChange(0, 1, value))));
  EXPECT_EQ(emitted, (std::vector<std::string>{"Gate(off)", "Gate(on)", "none", "Gate(off)"}));
}

TEST(CanonicalChains, outputFormsBuildTheirTransformLists) {
  // A note needs two steps to become a number: the gate turns into 0 or 1, and the range then maps
  // these to 0.2 and 0.8.
  auto noteNumber = runtimeOf(Output::number(InputHandler::noteToGate(0, 60), 0.2, 0.8));
  EXPECT_EQ(describe(noteNumber.handle(MessageData::noteOn(0, 60, 1))), "Number(0.800000)");
  EXPECT_EQ(describe(noteNumber.handle(MessageData::noteOff(0, 60, 0))), "Number(0.200000)");
  ASSERT_EQ(noteNumber.transforms.size(), 2u);
  EXPECT_EQ(noteNumber.transforms[0].tag, Transform::Tag::GateToNumberSimple);

  // A minimum above the maximum is kept as it is and turns the control round: 0 gives 0.8 and 127
  // gives 0.2.
  auto inverted = runtimeOf(Output::number(InputHandler::controlChange(0, 1), 0.8, 0.2));
  EXPECT_EQ(describe(inverted.handle(MessageData::controlChange(0, 1, 0))), "Number(0.800000)");
  EXPECT_EQ(describe(inverted.handle(MessageData::controlChange(0, 1, 127))), "Number(0.200000)");

  // Here the limits themselves are clamped while the chain is built, unlike a range made directly
  // with Transform::numberRange, which keeps them and clamps its result.
  auto clamped = runtimeOf(Output::number(InputHandler::pitchBend(0), -0.5, 2.0));
  ASSERT_EQ(clamped.transforms.size(), 1u);
  EXPECT_EQ(clamped.transforms[0].min_value, 0.0);
  EXPECT_EQ(clamped.transforms[0].max_value, 1.0);

  // Both NaN limits become 1.0, so the mapping gives a constant 1.0 and no NaN gets into the
  // chain. This depends on the order of operands in the clamp, because comparisons with NaN are
  // false.
  auto notANumber = runtimeOf(Output::number(InputHandler::pitchBend(0), NAN, NAN));
  EXPECT_EQ(notANumber.transforms[0].min_value, 1.0);
  EXPECT_EQ(notANumber.transforms[0].max_value, 1.0);

  // A note already is a gate and needs no transform, while a continuous input needs the threshold.
  EXPECT_TRUE(runtimeOf(Output::gate(InputHandler::noteToGate(0, 1))).transforms.empty());
  auto threshold = runtimeOf(Output::gate(InputHandler::pitchBend(0)));
  ASSERT_EQ(threshold.transforms.size(), 1u);
  EXPECT_EQ(threshold.transforms[0].threshold, 0.5);
}

TEST(OutputFromRuntime, readsTheFormBackFromFirstAndLastTransform) {
  struct Case {
    InputHandler input;
    std::vector<Transform> transforms;
    std::optional<Output> expected;
  };
  // The last transform decides the form and supplies the limits; without any transform, the kind
  // of the input decides. The two nullopt rows start with a transform that cannot take what the
  // input gives. A threshold of 0.3 reads back as the plain gate form, whose chain is built with
  // 0.5, so a threshold of one's own does not survive the round trip.
  const Case cases[] = {
      {InputHandler::pitchBend(0), {Transform::numberRange(0.1, 0.9)}, Output::number(InputHandler::pitchBend(0), 0.1, 0.9)},
      {InputHandler::noteToGate(0, 5), {Transform::gateToNumberSimple()}, Output::number(InputHandler::noteToGate(0, 5), 0, 1)},
      {InputHandler::controlChange(0, 1), {Transform::numberToGateThreshold(0.3)}, Output::gate(InputHandler::controlChange(0, 1))},
      {InputHandler::controlChange(0, 1), {}, Output::number(InputHandler::controlChange(0, 1), 0, 1)},
      {InputHandler::noteToGate(0, 5), {Transform::numberRange(0.1, 0.9)}, Output::gate(InputHandler::noteToGate(0, 5))},
      {InputHandler::noteToGate(0, 5), {}, Output::gate(InputHandler::noteToGate(0, 5))},
      {InputHandler::controlChange(0, 1), {Transform::gateToNumberSimple()}, std::nullopt},
      {InputHandler::noteToGate(0, 5), {Transform::numberToGateThreshold(0.5)}, std::nullopt},
      {InputHandler::noteToGate(0, 5),
       {Transform::gateToNumberSimple(), Transform::numberRange(0.3, 0.4)},
       Output::number(InputHandler::noteToGate(0, 5), 0.3, 0.4)},
  };
  for (const Case& c : cases) EXPECT_EQ(Output::from_runtime(c.input, c.transforms), c.expected);
}

TEST(OutputFromRuntime, everyCanonicalChainReadsBackToItsForm) {
  const Output forms[] = {
      Output::number(InputHandler::controlChange(3, 9), 0.25, 0.75), Output::number(InputHandler::pitchBend(1), 0.9, 0.1),
      Output::number(InputHandler::noteToGate(2, 64), 0, 1),         Output::gate(InputHandler::noteToGate(2, 64)),
      Output::gate(InputHandler::controlChange(0, 0)),              Output::gate(InputHandler::pitchBend(15)),
  };
  // Holds for limits within 0..1. A limit of 2.0 would come back as 1.0, since building the chain
  // clamps it.
  for (const Output& form : forms) EXPECT_EQ(runtimeOf(form).output(), form);
}

// GoogleTest makes a new fixture for each test, so the storage starts empty and its first
// identifier is 0.
class StorageTest : public ::testing::Test {
 protected:
  SimpleStorage storage;
  MappingChanges changes;
};

TEST_F(StorageTest, oneMessageDrivesEveryMatchingMapping) {
  storage.add_mapping({Output::number(InputHandler::controlChange(0, 7), 0, 1), 4}, changes);
  storage.add_mapping({Output::number(InputHandler::controlChange(0, 7), 0, 1), 6}, changes);
  storage.add_mapping({Output::number(InputHandler::controlChange(0, 8), 0, 1), 9}, changes);
  std::vector<AddressedMessage> outputs;
  storage.handle_message(MessageData::controlChange(0, 7, 127), outputs);
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].address, 4);
  EXPECT_EQ(outputs[1].address, 6);
}

TEST_F(StorageTest, addingForAnAddressReplacesItsMappingUnderAFreshIdentifier) {
  // The four mappings get the identifiers 0 to 3, so address 5 belongs to identifier 3. Clearing
  // the record afterwards leaves just the effect of the replacement in it.
  for (std::uint16_t address : {1, 2, 3, 5}) storage.add_mapping({Output::gate(InputHandler::noteToGate(0, 1)), address}, changes);
  changes.clear();
  storage.add_mapping({Output::gate(InputHandler::noteToGate(0, 2)), 5}, changes);
  // The old mapping goes under 3 and the new one arrives under 4, which keeps the size at four.
  EXPECT_EQ(changes.removed, (std::set<std::uint64_t>{3}));
  ASSERT_EQ(changes.added.size(), 1u);
  EXPECT_EQ(changes.added.begin()->first, 4u);
  EXPECT_EQ(storage.size(), 4u);
}

TEST_F(StorageTest, removalsRecordOnlyWhatTheyRemoved) {
  storage.add_mapping({Output::gate(InputHandler::noteToGate(0, 1)), 1}, changes);
  storage.add_mapping({Output::number(InputHandler::pitchBend(0), 0.1, 0.2), 2}, changes);
  changes.clear();
  // Identifier 42 and address 77 are unknown; neither call may leave a trace in the record, or a
  // removal that never happened would be reported.
  storage.remove_mapping(42, changes);
  EXPECT_TRUE(changes.empty());
  EXPECT_TRUE(storage.remove_mappings_with_address(77, changes).empty());
  EXPECT_TRUE(changes.empty());

  auto removed = storage.remove_mappings_with_address(2, changes);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0], (MappingAddressed{Output::number(InputHandler::pitchBend(0), 0.1, 0.2), 2}));
  EXPECT_EQ(changes.removed, (std::set<std::uint64_t>{1}));

  storage.remove_all_mappings(changes);
  // The record was not cleared after the previous removal, so identifier 1 is still in it next to
  // the 0 removed just now.
  EXPECT_EQ(changes.removed, (std::set<std::uint64_t>{0, 1}));
  EXPECT_EQ(storage.size(), 0u);
  // Identifiers are never reused within a run.
  storage.add_mapping({Output::gate(InputHandler::noteToGate(0, 1)), 1}, changes);
  EXPECT_EQ(storage.all_mappings().front().first, 2u);
}

}  // namespace
}  // namespace hzx::rc
