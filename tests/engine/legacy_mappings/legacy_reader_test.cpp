// The reader of the legacy mapping file: all or nothing, lenient where the format allows, one
// error text per fault, and bounded on hostile input.
#include "LegacyFixtures.h"

#include "engine/legacy_mappings/LegacyConversion.h"
#include "engine/legacy_mappings/LegacyReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace vexel_legacy_rc_mappings {
namespace {

using namespace legacy_test;
using format::midi::MappingSet;

// Serves both tables below. In the first, a set error is compared as the whole text; in the
// hostile table it is an empty string, which still means the read must fail but is not itself
// compared.
struct Case {
  const char* name;
  std::string document;
  std::optional<std::string> error;  // none: the read succeeds
};

// The result holds either a whole set or an error, so a test that finds an Error knows that no
// mapping came with it. The tests check which alternative is held before calling std::get, which
// throws on the other one.
std::variant<MappingSet, Error> read(const std::string& document) { return read_legacy_mappings_root(document); }

TEST(LegacyReader, recordFaultsGiveOneErrorWithTheirTextAndLenientShapesRead) {
  const std::string one = mapping();
  // The integer rows mark where the reader's checks stop. Channel 300 reads, as it fits u64 and is
  // not held against the MIDI channel range, while -1 fails. 9223372036854775808 is 2^63: it fits
  // u64 but is one above the i64 maximum, so versionNumber refuses it. A real is refused where an
  // integer is expected, even `1`, yet an integer is taken where a real is expected (maxValue 5).
  const Case cases[] = {
      {"only $class", document(key("$class") + str("NSMutableSet")), std::nullopt},
      {"empty root", document(""), "missing field `$class`"},
      {"root not a dictionary", "<plist version=\"1.0\"><array/></plist>", "invalid type: sequence, expected NSSet"},
      {"root $class twice", document(key("$class") + str("NSSet") + key("$class") + str("NSSet")),
       "duplicate field `$class`"},
      {"member not a mapping", set({{"NS.object.0", str("x")}}), "invalid type: string \"x\", expected MappingMidi"},
      {"member key without the prefix", set({{"anything", one}}), std::nullopt},
      {"other class names and object types",
       set({{"NS.object.0", dict(key("objectType") + str("Other") + key("$class") + str("Foreign") +
                                 key("featureProperties") +
                                 dict(key("address") + address() + key("input") + inputCC() + key("output") +
                                      output() + key("transform") + null()) +
                                 key("modelInfo") + info() + key("unknown") + "<array><true/></array>")}}),
       std::nullopt},
      {"output NSNull with further keys", set({{"NS.object.0", mapping(inputCC(), dict(key("$class") + str("NSNull") + key("x") + integer("1")))}}),
       std::nullopt},
      {"output NSMutableSet",
       set({{"NS.object.0", mapping(inputCC(), dict(key("$class") + str("NSMutableSet")))}}),
       "unknown variant `NSMutableSet`, expected `QRVNModelObjectStored` or `NSNull`"},
      {"input NSNull", set({{"NS.object.0", mapping(inputCC(integer("1"), integer("7"), "NSNull"))}}),
       "unknown variant `NSNull`, expected one of `QRVNControlInputMidiCC`, `QRVNControlInputMidiPitchBend`, "
       "`QRVNControlInputMidiNoteGate`"},
      {"input tag last", set({{"NS.object.0", mapping(inputNote("1", "60"), output(), slew())}}), std::nullopt},
      {"transform without objectType",
       set({{"NS.object.0", mapping(inputCC(), output(), dict(key("$class") + str("QRVNModelObjectStored")))}}),
       "missing field `objectType`"},
      {"channel 300", set({{"NS.object.0", mapping(inputCC(integer("300")))}}), std::nullopt},
      {"channel -1", set({{"NS.object.0", mapping(inputCC(integer("-1")))}}), "invalid value: integer `-1`, expected u64"},
      {"channel real", set({{"NS.object.0", mapping(inputCC("<real>1</real>"))}}),
       "invalid type: floating point `1`, expected u64"},
      {"maxValue integer", set({{"NS.object.0", mapping(inputCC(), output(integer("5")))}}), std::nullopt},
      {"minValue text", set({{"NS.object.0", mapping(inputCC(), output("<real>1</real>", str("low")))}}),
       "invalid type: string \"low\", expected f64"},
      {"unknownClassBehavior 2", set({{"NS.object.0", mappingWithInfo(info(integer("2")))}}),
       "invalid value: 2, expected 0 or 1"},
      {"unsupportedBehavior 3",
       set({{"NS.object.0", mappingWithInfo(info(integer("1"), dict(key("_codedProperties") + feature("3"))))}}),
       "invalid value: 3, expected one of: 0, 1, 2"},
      {"unknownClassBehavior real", set({{"NS.object.0", mappingWithInfo(info("<real>1</real>"))}}),
       "invalid type: floating point `1`, expected i64"},
      {"versionNumber 2 or more", set({{"NS.object.0", mappingWithInfo(info(integer("1"), "<dict/>", integer("7")))}}),
       std::nullopt},
      {"signed above 2^63 - 1",
       set({{"NS.object.0", mappingWithInfo(info(integer("1"), "<dict/>", integer("9223372036854775808")))}}),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"features not a dictionary", set({{"NS.object.0", mappingWithInfo(info(integer("1"), "<array/>"))}}),
       "invalid type: sequence, expected a map"},
      {"mapping without modelInfo and objectType",
       set({{"NS.object.0", dict(key("$class") + str("QRVNModelObjectStored") + key("featureProperties") +
                                 dict(key("address") + address() + key("input") + inputCC() + key("output") +
                                      output() + key("transform") + null()))}}),
       "missing field `modelInfo`"},
      {"featureProperties twice",
       set({{"NS.object.0", mapping(inputCC(), output(), null(), address(),
                                    key("featureProperties") + "<dict/>")}}),
       "duplicate field `featureProperties`"},
      {"components not an array",
       set({{"NS.object.0", mapping(inputCC(), output(), null(),
                                    dict(key("$class") + str("S") + key("featureProperties") +
                                         dict(key("components") + str("synth")) + key("modelInfo") + info(integer("0")) +
                                         key("objectType") + str("A")))}}),
       "invalid type: string \"synth\", expected a sequence"},
  };
  for (const Case& c : cases) {
    // Failures in the loop share the same source lines for every row, so the row's name is what
    // tells them apart.
    SCOPED_TRACE(c.name);
    auto result = read(c.document);
    // A row that should read ends in this branch. ADD_FAILURE does not stop the test, so an
    // unexpected error is printed with its text and the later rows still run.
    if (!c.error) {
      if (auto* error = std::get_if<Error>(&result)) ADD_FAILURE() << error->text();
      continue;
    }
    // Unlike the branch above, this stops the whole test at the first row that reads against
    // expectation, since the std::get calls below need an Error to be held.
    ASSERT_TRUE(std::holds_alternative<Error>(result));
    EXPECT_EQ(std::get<Error>(result).kind(), Error::Kind::PropertyList);
    // Equality pins the full wording, backticks and quotes included, so rewording a reader message
    // means changing its row here.
    EXPECT_EQ(std::get<Error>(result).text(), *c.error);
  }
}

// The document lists keys 1, 0, 1 with controllers 1, 0, 2. The result is key 1 with controller 2,
// then key 0 with controller 0: the repeat replaces the value but not the place, and members are
// not sorted by key.
TEST(LegacyReader, membersComeInDocumentOrderAndARepeatedKeyKeepsTheFirstPosition) {
  // Only the controller varies, so the number read back later tells which of the two values under
  // a repeated key survived.
  auto cc = [](int controller) { return mapping(inputCC(integer("1"), integer(std::to_string(controller)))); };
  auto result = read(set({{"NS.object.1", cc(1)}, {"NS.object.0", cc(0)}, {"NS.object.1", cc(2)}}));
  ASSERT_TRUE(std::holds_alternative<MappingSet>(result));
  // This refers into `result`, which must therefore stay alive and unchanged for the rest of the
  // test.
  const auto& members = std::get<MappingSet>(result).members.entries;
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].first, "NS.object.1");
  // 2 comes from the third member in the document; 1 here would mean that the first value had been
  // kept.
  EXPECT_EQ(convert_legacy_mapping(members[0].first, members[0].second).output.input.number, 2);
  EXPECT_EQ(members[1].first, "NS.object.0");
  EXPECT_EQ(convert_legacy_mapping(members[1].first, members[1].second).output.input.number, 0);
}

TEST(LegacyReader, oneFaultyMemberAmongValidOnesLoadsNothing) {
  std::vector<std::pair<std::string, std::string>> members;
  for (int i = 0; i < 5; ++i) members.emplace_back("NS.object." + std::to_string(i), mapping());
  // The fault sits at index 3, after three valid members and before one more, so members already
  // read when it is met must be dropped too.
  members[3].second = mapping(inputCC(integer("-3")));
  auto result = read(set(members));
  ASSERT_TRUE(std::holds_alternative<Error>(result));
  EXPECT_EQ(std::get<Error>(result).text(), "invalid value: integer `-3`, expected u64");
}

// A bound that only a hang or a quadratic walk passes (such inputs took minutes); the reader answers them
// in milliseconds in a release build, and a loaded sanitizer build stays far below it.
constexpr auto kHangDeadline = std::chrono::seconds(60);

// Files come from other machines: each of these gives one property-list error, quickly.
TEST(LegacyReader, hostileInputIsRefusedWithOneErrorAndNoMapping) {
  // The arrays are opened 100,000 times and never closed. A recursive walk without a depth bound
  // would need a stack frame for each level.
  std::string deep = "<plist version=\"1.0\">";
  for (int i = 0; i < 100000; ++i) deep += "<array>";
  std::string repeats;
  // These keys land inside one mapping that already has its own featureProperties. A check that
  // compared each key with all earlier ones would take about 100,000 * 100,000 / 2 = 5 billion
  // steps.
  for (int i = 0; i < 100000; ++i) repeats += key("featureProperties") + "<dict/>";
  const std::string wide = set({{"NS.object.0", mapping(inputCC(), output(), null(), address(), repeats)}});
  // The faults range from the wrong format to sheer size: the integer row holds 2^64, one more
  // than 64 bits can carry, and the last row is 5 << 20 = 5,242,880 spaces. The loop asks for the
  // error's kind and some text, not for its wording.
  const Case cases[] = {
      {"binary property list", std::string("bplist00\xd1\x01\x02Q$classUNSSet\x08\x0b\x12", 20), ""},
      {"JSON", R"({"$class":"NSSet"})", ""},
      {"truncated XML", set({{"NS.object.0", mapping()}}).substr(0, 900), ""},
      {"invalid UTF-8", document(key("$class") + str("NS\xC3\x28Set")), ""},
      {"nesting past the bound", deep, ""},
      {"entity declarations",
       "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
       "<plist version=\"1.0\"><dict><key>$class</key><string>&b;</string></dict></plist>",
       ""},
      {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                          "<plist version=\"1.0\"><dict><key>$class</key><string>&x;</string></dict></plist>",
       ""},
      {"integer beyond 64 bits", set({{"NS.object.0", mapping(inputCC(integer("18446744073709551616")))}}), ""},
      {"repeated keys", wide, ""},
      {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist version=\"1.0\"><dict/></plist>", ""},
      {"text after the document", document(key("$class") + str("NSSet")) + "<plist/>", ""},
      {"a second value in plist", "<plist version=\"1.0\"><dict/><dict/></plist>", ""},
      {"larger than the limit", std::string(5u << 20, ' '), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the read is timed, as the large documents were built before the loop. The steady clock
    // is used because a change of the system time cannot distort it.
    const auto start = std::chrono::steady_clock::now();
    auto result = read(c.document);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(std::holds_alternative<Error>(result));
    EXPECT_EQ(std::get<Error>(result).kind(), Error::Kind::PropertyList);
    EXPECT_FALSE(std::get<Error>(result).text().empty());
    EXPECT_LT(took, kHangDeadline) << "a hostile file is answered, never left to run for minutes";
  }
}

// A repeated member key is no fault, unlike a repeated field such as featureProperties, so the
// reader cannot stop early here and has to work through all 1000 mappings.
TEST(LegacyReader, aRepeatedMemberKeyOfManyValidMembersStaysLinear) {
  std::string body = key("$class") + str("NSSet");
  const std::string one = key("NS.object.0") + mapping();
  for (int i = 0; i < 1000; ++i) body += one;
  const auto start = std::chrono::steady_clock::now();
  auto result = read(document(body));
  ASSERT_TRUE(std::holds_alternative<MappingSet>(result));
  // All 1000 copies share the key NS.object.0 and fold into a single entry.
  EXPECT_EQ(std::get<MappingSet>(result).members.entries.size(), 1u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kHangDeadline);
}

}  // namespace
}  // namespace vexel_legacy_rc_mappings
