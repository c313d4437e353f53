// The writer of the legacy mapping file: the documented example byte for byte, and the shapes
// around it (an empty set, member numbering past ten, transforms, escaping), each read back by
// our reader and by libplist.
#include "engine/legacy_mappings/LegacyConversion.h"
#include "engine/legacy_mappings/LegacyReader.h"
#include "engine/legacy_mappings/LegacyWriter.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vexel_legacy_rc_mappings {
namespace {

using hzx::rc::InputHandler;
using hzx::rc::Output;
using hzx::rc::PathMapping;
using format::midi::MappingSet;

// A missing file gives an empty string, which is why the caller checks for that before comparing.
std::string goldenFile(const std::string& name) {
  const char* source = std::getenv("VEXEL_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/tests/engine/legacy_mappings/golden/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

MappingSet setOf(std::vector<PathMapping> mappings) {
  MappingSet set;
  set.class_name.value = "NSSet";
  // The key is made from the number of entries so far, so members are numbered from 0 in list
  // order.
  for (auto& mapping : mappings)
    set.members.entries.emplace_back(format::memberKey(set.members.entries.size()), convert_to_legacy_mapping(mapping));
  return set;
}

std::string written(std::vector<PathMapping> mappings) {
  auto document = write_legacy_mappings_document(setOf(std::move(mappings)));
  // EXPECT is used because ASSERT cannot appear in a function that returns a value. A failed write
  // gives an empty string, and the caller's checks then fail as well.
  EXPECT_TRUE(std::holds_alternative<std::string>(document));
  return std::holds_alternative<std::string>(document) ? std::get<std::string>(document) : "";
}

// libplist, another reader of the published format, takes the document too.
void expectLibplistReads(const std::string& document, std::size_t members) {
  // Stays null when libplist refuses the document, and the assertion then returns before the other
  // calls use it.
  plist_t root = nullptr;
  plist_from_xml(document.data(), static_cast<uint32_t>(document.size()), &root);
  ASSERT_NE(root, nullptr) << "libplist refused the document";
  EXPECT_EQ(plist_get_node_type(root), PLIST_DICT);
  // The one extra entry is `$class`, which sits beside the members in the root dictionary.
  EXPECT_EQ(plist_dict_get_size(root), members + 1);
  plist_free(root);
}

// Runs the reader and then the conversion back to PathMapping, so comparing with the input covers
// both directions, including the order of members.
std::vector<PathMapping> readBack(const std::string& document) {
  auto root = read_legacy_mappings_root(document);
  if (auto* error = std::get_if<Error>(&root)) {
    ADD_FAILURE() << error->text();
    return {};
  }
  std::vector<PathMapping> mappings;
  for (auto& [key, mapping] : std::get<MappingSet>(root).members.entries) mappings.push_back(convert_legacy_mapping(key, mapping));
  return mappings;
}

// The expected bytes live in a file of their own, so a change in indentation, key order or number
// text fails here even if the document still reads back.
TEST(LegacyWriter, theControlChangeExampleIsWrittenByteForByte) {
  const std::string expected = goldenFile("control_change_example.plist");
  ASSERT_FALSE(expected.empty());
  const std::string document =
      written({{"/synth/mixer/controlA/set", Output::number(InputHandler::controlChange(0, 7), 0.0, 1.0)}});
  EXPECT_EQ(document, expected);
  EXPECT_NE(document.back(), '\n') << "nothing follows the plist end tag";
  expectLibplistReads(document, 1);
}

TEST(LegacyWriter, anEmptySetHoldsOnlyItsClass) {
  const std::string document = written({});
  EXPECT_EQ(document,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n<dict>\n\t<key>$class</key>\n\t<string>NSSet</string>\n</dict>\n</plist>");
  expectLibplistReads(document, 0);
  EXPECT_TRUE(readBack(document).empty());
}

// Twelve members are enough to tell list order from text order, in which NS.object.10 would come
// before NS.object.2.
TEST(LegacyWriter, membersAreNumberedInListOrderPastTen) {
  std::vector<PathMapping> mappings;
  for (std::uint8_t i = 0; i < 12; ++i)
    mappings.push_back({"/synth/a/" + std::to_string(i), Output::number(InputHandler::controlChange(0, i), 0, 1)});
  const std::string document = written(mappings);
  std::size_t last = 0;
  for (int i = 0; i < 12; ++i) {
    // The closing key tag keeps NS.object.1 from matching NS.object.10.
    const std::size_t at = document.find("\t<key>NS.object." + std::to_string(i) + "</key>\n\t<dict>");
    ASSERT_NE(at, std::string::npos) << i;
    EXPECT_GT(at, last) << "member " << i << " out of order";
    last = at;
  }
  expectLibplistReads(document, 12);
  EXPECT_EQ(readBack(document), mappings);
}

TEST(LegacyWriter, transformsRangesAndSpecialCharactersReadBack) {
  // The input and output together decide the transform: a gate from a control change gets a
  // threshold, and a number from a note gets a slew. The slew row also runs downwards, from 0.25
  // to 0.1, and must not be reordered.
  const std::vector<PathMapping> mappings = {
      {"/synth/snapshotPad/saveSnapshot1", Output::gate(InputHandler::controlChange(15, 127))},  // threshold
      {"/synth/lfo/freq/set", Output::number(InputHandler::noteToGate(3, 60), 0.25, 0.1)},        // slew
      {"/synth/a&b/<c>/set", Output::number(InputHandler::pitchBend(9), 0.1, 1.0 / 3.0)},
      {"/synth/pad/gate", Output::gate(InputHandler::noteToGate(0, 0))},
  };
  const std::string document = written(mappings);
  EXPECT_NE(document.find("\t\t\t\t\t<key>threshold</key>\n\t\t\t\t\t<real>0.5</real>\n"), std::string::npos);
  EXPECT_NE(document.find("<string>QRVNControlTransformSlew</string>\n\t\t\t\t<key>featureProperties</key>\n"
                          "\t\t\t\t<dict/>\n"),
            std::string::npos);
  // Each part of the path is stored as a string of its own, so `a&b` and `<c>` are escaped
  // separately and without the slashes.
  EXPECT_NE(document.find("<string>a&amp;b</string>"), std::string::npos);
  EXPECT_NE(document.find("<string>&lt;c&gt;</string>"), std::string::npos);
  // Sixteen digits are needed for 1.0 / 3.0 to read back as the same double; the equality below
  // depends on it.
  EXPECT_NE(document.find("<real>0.3333333333333333</real>"), std::string::npos);
  expectLibplistReads(document, mappings.size());
  EXPECT_EQ(readBack(document), mappings);
}

TEST(LegacyWriter, realsAreTheShortestTextThatReadsBackWithoutExponent) {
  // 1 is written without a decimal point, and 1e-7 is spelled out as 0.0000001 instead of keeping
  // its exponent.
  const std::pair<double, const char*> cases[] = {
      {1.0, "1"}, {0.5, "0.5"}, {0.0, "0"}, {0.1, "0.1"}, {-0.25, "-0.25"}, {1e-7, "0.0000001"}, {123456789.0, "123456789"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_real(value), text);
}

TEST(LegacyWriter, aTextXmlCannotCarryFailsTheWriteInsteadOfWritingABrokenFile) {
  // XML 1.0 does not allow the character 0x01 even as an escape, so the writer can only refuse. It
  // is called directly because written() would count the expected error as a failure.
  auto document = write_legacy_mappings_document(
      setOf({{"/synth/\x01/set", Output::number(InputHandler::controlChange(0, 7), 0, 1)}}));
  ASSERT_TRUE(std::holds_alternative<Error>(document));
  EXPECT_EQ(std::get<Error>(document).kind(), Error::Kind::PropertyList);
}

}  // namespace
}  // namespace vexel_legacy_rc_mappings
