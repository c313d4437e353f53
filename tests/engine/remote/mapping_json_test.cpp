/*
 * Holds the JSON text of mappings fixed in both directions: the exact strings that
 * writeMappingsAdded and writeMappingsRemoved produce, and the fields or errors that the two
 * readers give for hand-written text. readMappingObject yields the parsed fields or a ReadError.
 * readMappingForAdding goes one step further and turns them into an addressed output, so it has
 * three outcomes: a mapping, an empty optional when the transforms fit no output form, or a
 * ReadError. The last tests feed very long transform lists to check that reading time grows in
 * step with the length of the text.
 */
#include "engine/remote/MappingJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

namespace hzx::rc {
namespace {

TEST(MappingJson, writesTheLearnedControlChangeExactly) {
  std::map<std::uint64_t, MappingAddressed> added{{0, {Output::number(InputHandler::controlChange(0, 7), 0, 1), 12}}};
  // The whole text is compared, so the key order and the spelling of whole doubles as 0.0 and 1.0
  // count too. The map key 0 comes out as mapping_id, the 12 as address.
  EXPECT_EQ(json::writeMappingsAdded(added),
            R"({"mappings":[{"address":12,"input_handler":{"ControlChange":{"channel":0,"controller":7}},)"
            R"("mapping_id":0,"transforms":[{"tag":"NumberRange","min_value":0.0,"max_value":1.0}]}]})");
}

TEST(MappingJson, writesEveryInputAndTransformWithCanonicalValues) {
  // Mapping 3 asks for a maximum of 2.0 but is written with 1.0, because the text shows the chain
  // built from the output, whose limits are clamped to 0..1. Mapping 4 is a gate driven by a
  // continuous input, so it gets the threshold 0.5.
  std::map<std::uint64_t, MappingAddressed> added{
      {3, {Output::number(InputHandler::noteToGate(1, 60), 0.25, 2.0), 5}},
      {4, {Output::gate(InputHandler::pitchBend(15)), 84}},
  };
  EXPECT_EQ(json::writeMappingsAdded(added),
            R"({"mappings":[{"address":5,"input_handler":{"NoteToGate":{"channel":1,"note":60}},"mapping_id":3,)"
            R"("transforms":[{"tag":"GateToNumberSimple"},{"tag":"NumberRange","min_value":0.25,"max_value":1.0}]},)"
            R"({"address":84,"input_handler":{"PitchBend":{"channel":15}},"mapping_id":4,)"
            R"("transforms":[{"tag":"NumberToGateThreshold","threshold":0.5}]}]})");
  // The last identifier is 2^64 - 1, the largest std::uint64_t. Passing it through a double would
  // lose digits, and a signed type would make it negative.
  EXPECT_EQ(json::writeMappingsRemoved({0, 1, 18446744073709551615ull}), R"({"mapping_ids":[0,1,18446744073709551615]})");
}

TEST(MappingJson, readsWhatItWritesInAnyKeyOrder) {
  // Unknown keys are skipped at both levels ("extra" and "other"), blanks around the object are
  // accepted, and 65535 is the largest address that fits 16 bits.
  auto read = json::readMappingObject(
      R"(  {"transforms":[{"max_value":0.9,"tag":"NumberRange","min_value":0.1}],"mapping_id":7,"extra":[1,2],)"
      R"("input_handler":{"PitchBend":{"channel":3,"other":true}},"address":65535} )");
  // The streamed description is evaluated only when the assertion fails, so std::get<ReadError> is
  // not reached while the variant holds a mapping.
  ASSERT_TRUE(std::holds_alternative<json::ReadMapping>(read)) << std::get<json::ReadError>(read).description;
  const auto& mapping = std::get<json::ReadMapping>(read);
  EXPECT_EQ(mapping.address, 65535);
  EXPECT_EQ(mapping.mapping_id, 7u);
  EXPECT_EQ(mapping.input, InputHandler::pitchBend(3));
  ASSERT_EQ(mapping.transforms.size(), 1u);
  EXPECT_EQ(mapping.transforms[0].min_value, 0.1);
  EXPECT_EQ(mapping.transforms[0].max_value, 0.9);
}

TEST(MappingJson, refusesMalformedMappingsWithAReason) {
  // A tail with everything but the address, so the cases built on it differ from a valid mapping
  // in the address or in what follows the object.
  const char* valid_rest = R"("input_handler":{"ControlChange":{"channel":0,"controller":1}},"mapping_id":0,"transforms":[])";
  // The groups are: text that is not exactly one object, repeated keys, an address outside
  // 0..65535 or not an integer, a missing key, an input handler with no, two or unknown kinds, and
  // transforms lacking a tag or a numeric field. Channel 256 is refused because it does not fit a
  // byte, while a byte that is merely too large for MIDI, such as controller 200, is clamped by
  // readMappingForAdding.
  const std::string cases[] = {
      "",
      "   ",
      "not json",
      "[]",
      R"("ControlChange")",
      std::string(R"({"address":1,)") + valid_rest + "} {}",
      std::string(R"({"address":1,)") + valid_rest + "} x",
      std::string(R"({"address":1,"address":2,)") + valid_rest + "}",
      std::string(R"({"address":65536,)") + valid_rest + "}",
      std::string(R"({"address":-1,)") + valid_rest + "}",
      std::string(R"({"address":1.5,)") + valid_rest + "}",
      std::string(R"({"address":"1",)") + valid_rest + "}",
      R"({"input_handler":{"ControlChange":{"channel":0,"controller":1}},"mapping_id":0,"transforms":[]})",
      R"({"address":1,"mapping_id":0,"transforms":[]})",
      R"({"address":1,"input_handler":{"ControlChange":{"channel":0,"controller":1}},"transforms":[]})",
      R"({"address":1,"input_handler":{"ControlChange":{"channel":0,"controller":1}},"mapping_id":0})",
      R"({"address":1,"input_handler":"PitchBend","mapping_id":0,"transforms":[]})",
      R"({"address":1,"input_handler":{},"mapping_id":0,"transforms":[]})",
      R"({"address":1,"input_handler":{"Aftertouch":{"channel":0}},"mapping_id":0,"transforms":[]})",
      R"({"address":1,"input_handler":{"PitchBend":{"channel":0},"NoteToGate":{"channel":0,"note":1}},"mapping_id":0,"transforms":[]})",
      R"({"address":1,"input_handler":{"ControlChange":{"channel":0}},"mapping_id":0,"transforms":[]})",
      R"({"address":1,"input_handler":{"ControlChange":{"channel":256,"controller":1}},"mapping_id":0,"transforms":[]})",
      R"({"address":1,"input_handler":{"NoteToGate":{"channel":0,"note":1,"note":2}},"mapping_id":0,"transforms":[]})",
      R"({"address":1,"input_handler":{"PitchBend":{"channel":0}},"mapping_id":-3,"transforms":[]})",
      R"({"address":1,"input_handler":{"PitchBend":{"channel":0}},"mapping_id":0,"transforms":{}})",
      R"({"address":1,"input_handler":{"PitchBend":{"channel":0}},"mapping_id":0,"transforms":[{"tag":"Invert"}]})",
      R"({"address":1,"input_handler":{"PitchBend":{"channel":0}},"mapping_id":0,"transforms":[{"min_value":0,"max_value":1}]})",
      R"({"address":1,"input_handler":{"PitchBend":{"channel":0}},"mapping_id":0,"transforms":[{"tag":"NumberRange","min_value":0}]})",
      R"({"address":1,"input_handler":{"PitchBend":{"channel":0}},"mapping_id":0,"transforms":[{"tag":"NumberToGateThreshold"}]})",
      R"({"address":1,"input_handler":{"PitchBend":{"channel":0}},"mapping_id":0,"transforms":[{"tag":"NumberToGateThreshold","threshold":"x"}]})",
      R"({"address":1,"input_handler":{"PitchBend":{"channel":0}},"mapping_id":0,"transforms":[3]})",
  };
  for (const std::string& text : cases) {
    auto read = json::readMappingObject(text);
    // Must be an ASSERT: std::get in the next line would throw on a variant that holds a mapping.
    ASSERT_TRUE(std::holds_alternative<json::ReadError>(read)) << text;
    EXPECT_FALSE(std::get<json::ReadError>(read).description.empty()) << text;
  }
}

TEST(MappingJson, addingClampsTheInputAndDerivesTheOutputForm) {
  // Channel 20 becomes 15 and controller 200 becomes 127, the upper ends of their MIDI ranges. The
  // mapping_id 5 has no place in the result, since the storage hands out identifiers itself.
  auto read = json::readMappingForAdding(
      R"({"address":9,"input_handler":{"ControlChange":{"channel":20,"controller":200}},"mapping_id":5,)"
      R"("transforms":[{"tag":"NumberRange","min_value":0.2,"max_value":0.4}]})");
  auto& mapping = std::get<std::optional<MappingAddressed>>(read);
  ASSERT_TRUE(mapping);
  EXPECT_EQ(*mapping, (MappingAddressed{Output::number(InputHandler::controlChange(15, 127), 0.2, 0.4), 9}));

  // The text is well formed, but GateToNumberSimple cannot follow a control change, which already
  // gives a number. That is reported as an empty optional and not as a ReadError.
  auto none = json::readMappingForAdding(
      R"({"address":9,"input_handler":{"ControlChange":{"channel":0,"controller":1}},"mapping_id":5,)"
      R"("transforms":[{"tag":"GateToNumberSimple"}]})");
  EXPECT_FALSE(std::get<std::optional<MappingAddressed>>(none));
}

}  // namespace
}  // namespace hzx::rc

namespace hzx::rc {
namespace {

// Gives count + 1 transforms. Each repeated element brings its own trailing comma, so last must be
// a complete JSON element; an empty string would leave a comma before the closing bracket.
std::string mappingWithTransforms(int count, const std::string& last) {
  std::string text = R"({"address":1,"input_handler":{"ControlChange":{"channel":0,"controller":1}},"mapping_id":0,"transforms":[)";
  for (int i = 0; i < count; ++i) text += R"({"tag":"NumberRange","min_value":0.0,"max_value":1.0},)";
  return text + last + "]}";
}

// A mapping text from another machine may hold any number of transforms; reading it is linear in its length
// (before, the callback form of the JSON parser made it quadratic: 100,000 transforms took seconds).
TEST(MappingJson, readsAHundredThousandTransformsAndRefusesABadOneAtTheEnd) {
  // The form takes its limits from the last transform, so a maximum of 2.0 instead of the filler's
  // 1.0 shows that the list was read to its end.
  auto read = json::readMappingForAdding(mappingWithTransforms(100000, R"({"tag":"NumberRange","min_value":0.5,"max_value":2.0})"));
  // get_if gives null for a ReadError, which lets the next line fail the test cleanly where
  // std::get would throw.
  auto* mapping = std::get_if<std::optional<MappingAddressed>>(&read);
  ASSERT_TRUE(mapping != nullptr && mapping->has_value());
  EXPECT_EQ((*mapping)->output.max_value, 2.0);

  // The bad value sits in transform 20,001, behind valid ones, and the error still has to name the
  // field at fault.
  auto bad = json::readMappingForAdding(mappingWithTransforms(20000, R"({"tag":"NumberRange","min_value":0.5,"max_value":"x"})"));
  ASSERT_TRUE(std::holds_alternative<json::ReadError>(bad));
  EXPECT_NE(std::get<json::ReadError>(bad).description.find("max_value"), std::string::npos);
}

// Linear, measured without a clock deadline: four times the transforms take about four times the processor
// time of this thread (a quadratic reader takes sixteen times). The better of two runs of each size is compared.
TEST(MappingJson, readingTimeGrowsLinearlyWithTheNumberOfTransforms) {
  const auto cpuSeconds = [](const std::string& text) {
    // A start value far above any real run, so that the first run replaces it.
    double best = 1e9;
    for (int run = 0; run < 2; ++run) {
      timespec start{}, end{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
      (void)json::readMappingForAdding(text);
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
      // The nanosecond difference may be negative, and the sum is still right: from 1.9 s to 2.1 s
      // it is 1 + (-0.8) = 0.2 s.
      best = std::min(best, static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9);
    }
    return best;
  };
  const std::string last = R"({"tag":"NumberRange","min_value":0.0,"max_value":1.0})";
  const double small = cpuSeconds(mappingWithTransforms(25000, last));
  const double large = cpuSeconds(mappingWithTransforms(100000, last));
  // The factor 8 lies midway, as a ratio, between the 4 of a linear reader and the 16 of a
  // quadratic one, which leaves a factor of two for noise on either side.
  EXPECT_LT(large, small * 8.0) << "25,000 transforms: " << small << " s, 100,000: " << large << " s";
}

}  // namespace
}  // namespace hzx::rc
