// The one-pass readers of XML property lists and JSON: every document they take must give the very tree libplist
// or nlohmann-json gives (kinds, values, key order), everything else is left to those, and the depth and value
// limits refuse exactly what they refused before.

#include "ArchiveTestSupport.h"
#include "TreeDifference.h"

#include "engine/model/Module.h"
#include "engine/model/ParamChoice.h"
#include "engine/model/ParamScalarSnapshots.h"
#include "engine/model/Patch.h"
#include "engine/model/PortIn.h"
#include "engine/model/PortOut.h"
#include "engine/model/UrbaBinaryPlistReader.h"
#include "engine/model/UrbaPlistReader.h"
#include "engine/model/UrbaPlistWriter.h"
#include "engine/model/UrbaJsonReader.h"
#include "engine/model/UrbaXmlPlistReader.h"

#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNData.h"
#include "foundation/model/QRVNDate.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNNumber.h"
#include "foundation/model/QRVNString.h"
#include "foundation/model/QRVNNull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>

using namespace model_test;

namespace {

// Both sets of limits come from the constants that the limit tests build their documents from, so
// "at the limit" and "one past" stay exact when the constants change.
constexpr UrbaXmlPlistReader::Limits kLimits{UrbaPlistReader::kMaxTreeDepth, UrbaPlistReader::kMaxTreeValues};
constexpr UrbaJsonReader::Limits kJsonLimits{UrbaPlistReader::kMaxTreeDepth, UrbaPlistReader::kMaxTreeValues};

// Wraps a body in the usual prologue and root element. The root element takes up no level of
// depth: the limit test expects kMaxTreeDepth arrays inside it to be taken. Cases about the
// prologue or the root tag spell out their whole document instead.
std::string plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// The name is a borrowed pointer, so a name built at run time has to stay alive in a variable of
// its own until the check returns.
struct Case {
    const char* name;
    std::string document;
    // False says that the one-pass reader returns null, not that the document is unreadable: the
    // general reader may still give a tree for it, and the public entry point must then give that
    // same tree.
    bool taken;   // read by the one-pass reader
};

// Reads the document three ways: by the one-pass reader alone, by the public entry point, and by
// the general reader as the reference. The public result has to match the reference in tree,
// format and error text, so a refusal must carry the same message whichever way it was reached.
void expectSameAsLibplist(const Case& c)
{
    SCOPED_TRACE(c.name);
    const auto data = bytes(c.document);
    const QRVNObjectRef strict = UrbaXmlPlistReader::parse(data.data(), data.size(), kLimits);
    EXPECT_EQ(strict != nullptr, c.taken);
    const auto read = UrbaPlistReader::parsePropertyList(data.data(), data.size());
    const auto general = UrbaPlistReader::parsePropertyListGenerally(data.data(), data.size());
    EXPECT_EQ(read.error, general.error);
    EXPECT_EQ(read.format, general.format);
    EXPECT_EQ(tree_difference::difference(read.tree, general.tree), "");
    // The comparison above sees just what the public entry point returned. Comparing the one-pass
    // tree directly as well shows a wrong tree even if the entry point took its answer from the
    // general reader.
    if (strict) {
        EXPECT_TRUE(general.tree) << "libplist refuses what the one-pass reader took";
        EXPECT_EQ(tree_difference::difference(strict, general.tree), "");
    }
}

// Works like expectSameAsLibplist, but goes through parse, which accepts property lists as well as
// JSON. Error texts are not compared here; the JSON limit test checks its messages itself.
void expectSameAsNlohmann(const Case& c)
{
    SCOPED_TRACE(c.name);
    const auto data = bytes(c.document);
    const QRVNObjectRef strict = UrbaJsonReader::parse(data.data(), data.size(), kJsonLimits);
    EXPECT_EQ(strict != nullptr, c.taken);
    const auto read = UrbaPlistReader::parse(data.data(), data.size());
    const auto plist = UrbaPlistReader::parsePropertyListGenerally(data.data(), data.size());
    // The reference tries the property list first and falls back to JSON when that gives no tree.
    // The order matters for JSON whose text holds plist tags, as in the case "text holding a tag":
    // it has to come out as a JSON dictionary, in the JSON format.
    const auto general = plist.tree ? plist : UrbaPlistReader::parseJSONGenerally(data.data(), data.size());
    EXPECT_EQ(read.format, general.format);
    EXPECT_EQ(tree_difference::difference(read.tree, general.tree), "");
    // States outright that a document refused by the general readers gives no tree, instead of
    // leaving it to how difference treats two null trees.
    if (!general.tree) {
        EXPECT_FALSE(read.tree);
    }
    if (strict) {
        EXPECT_TRUE(general.tree) << "nlohmann-json refuses what the one-pass reader took";
        EXPECT_EQ(tree_difference::difference(strict, general.tree), "");
    }
}

// Puts inner inside the given number of arrays: nested(2, "<true/>") is
// <array><array><true/></array></array>. With an empty inner the innermost array is empty, so the
// depth is exactly the number of levels.
std::string nested(int levels, const std::string& inner)
{
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += "<array>";
    s += inner;
    for (int i = 0; i < levels; ++i)
        s += "</array>";
    return s;
}

} // namespace

TEST(XmlPlistReader, takesWhatLibplistReadsAndGivesTheSameTree)
{
    // The first case reaches both ends of the signed 64-bit range and keeps spaces, a line break
    // and a tab inside a string, which must survive unchanged. 18446744073709551615 is 2^64 - 1,
    // beyond the signed maximum of 2^63 - 1, so it is left to the general reader. In the broken
    // root attribute the literal is split before 1.0 because a hexadecimal escape takes in the
    // digits that follow it: unsplit, the 1 would become part of the last \xff.
    const std::vector<Case> cases = {
        {"every kind of value", plist(R"(<dict>
	<key>text</key>
	<string>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; — ünï 字</string>
	<key>spaces</key>
	<string>  two
 lines	</string>
	<key>empty</key>
	<string></string>
	<key>emptyShort</key>
	<string/>
	<key>zero</key>
	<integer>0</integer>
	<key>negative</key>
	<integer>-42</integer>
	<key>largest</key>
	<integer>9223372036854775807</integer>
	<key>smallest</key>
	<integer>-9223372036854775808</integer>
	<key>real</key>
	<real>0.60000000000000009</real>
	<key>exponent</key>
	<real>-1.5e-300</real>
	<key>integral real</key>
	<real>3</real>
	<key>yes</key>
	<true/>
	<key>no</key>
	<false/>
	<key>date</key>
	<date>2026-12-19T14:27:35Z</date>
	<key>old date</key>
	<date>1950-02-28T23:59:59Z</date>
	<key>data</key>
	<data>
	AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v
	MDEyMw==
	</data>
	<key>no data</key>
	<data></data>
	<key>list</key>
	<array>
		<dict/>
		<array/>
		<dict></dict>
		<array></array>
		<!-- a comment -->
		<array><integer>1</integer><string>x</string></array>
	</array>
</dict>)"),
         true},
        {"a scalar root without declaration", "<plist><string>alone</string></plist>", true},
        {"an integer with a plus sign", plist("<integer>+5</integer>"), false},
        {"a hexadecimal integer", plist("<integer>0x10</integer>"), false},
        {"an integer with a leading zero", plist("<integer>010</integer>"), false},
        {"an integer above 64 bits", plist("<integer>18446744073709551615</integer>"), false},
        {"an integer in spaces", plist("<integer> 5 </integer>"), false},
        {"a real without digits before the point", plist("<real>.5</real>"), false},
        {"a real spelled nan", plist("<real>nan</real>"), false},
        {"a real spelled inf", plist("<real>-inf</real>"), false},
        {"a real out of range", plist("<real>1e999</real>"), false},
        {"a date with fractions", plist("<date>2026-12-19T14:27:35.5Z</date>"), false},
        {"a date without zone", plist("<date>2026-12-19T14:27:35</date>"), false},
        {"a numeric character reference", plist("<string>&#65;&#x42;</string>"), false},
        {"a character data section", plist("<string><![CDATA[<raw>]]></string>"), false},
        {"carriage returns in text", plist("<string>a\r\nb</string>"), false},
        {"an attribute on a value", plist("<string id=\"1\">x</string>"), false},
        {"a repeated key", plist("<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>"), false},
        {"an empty key", plist("<dict><key></key><integer>1</integer></dict>"), false},
        {"true written long", plist("<true></true>"), false},
        {"an unknown element", plist("<uid>1</uid>"), false},
        {"Base64 with a stray character", plist("<data>AA*B</data>"), false},
        {"a document type with an internal subset", "<!DOCTYPE plist [<!ENTITY e \"x\">]><plist><string>&e;</string></plist>", false},
        {"an unclosed dictionary", plist("<dict><key>a</key><integer>1</integer>"), false},
        {"a key without a value", plist("<dict><key>a</key></dict>"), false},
        {"text after the list", plist("<true/>") + "<true/>", false},
        {"no list element", "<dict><key>a</key><true/></dict>", false},
        {"a root tag with a broken attribute", "<plist v\xff\xff\xff\xff" "1.0\"><true/></plist>", false},
        {"a root tag with another attribute", "<plist version=\"1.0\" x=\"y\"><true/></plist>", false},
        {"another declaration", "<?xml version=\"1.1\"?><plist><true/></plist>", false},
        {"another document type", "<!DOCTYPE plist SYSTEM \"x\"><plist><true/></plist>", false},
        // Cut off: each is refused without a byte past the end being read.
        {"cut after the root tag", "<plist>", false},
        {"cut inside an opening tag", "<plist><arr", false},
        {"cut after an opening tag", "<plist><array>", false},
        {"cut after a value in a list", "<plist><array><integer>3</integer>", false},
        {"cut after a key", "<plist><dict><key>a</key>", false},
        {"cut inside a key", "<plist><dict><key>ab", false},
        {"cut inside a string", "<plist><string>abc", false},
        {"cut inside an entity", "<plist><string>a &am", false},
        {"cut inside a closing tag", "<plist><string>abc</str", false},
        {"cut inside a number", "<plist><integer>12", false},
        {"cut inside a real", "<plist><real>1.5e", false},
        {"cut inside data", "<plist><data>AAEC", false},
        {"cut inside a comment", "<plist><!-- a -", false},
        {"cut inside a self-closing tag", "<plist><true/", false},
        {"cut before the closing root tag", "<plist><true/></pli", false},
    };
    for (const Case& c : cases)
        expectSameAsLibplist(c);
}

// Every prefix of a list holding every kind of value: the one-pass reader refuses each, as libplist does, without
// reading past its end.
TEST(XmlPlistReader, everyCutOfADocumentIsRefusedWithinItsBytes)
{
    const std::string document = plist(R"(<dict>
	<key>text</key><string>a &amp; b &lt;c&gt; ünï 字</string>
	<key>empty</key><string/>
	<key>n</key><integer>-42</integer>
	<key>r</key><real>0.25e-3</real>
	<key>yes</key><true/>
	<key>date</key><date>2026-12-19T14:27:35Z</date>
	<key>data</key><data>AAECAwQF</data>
	<!-- a comment -->
	<key>list</key><array><dict/><array></array><integer>1</integer></array>
</dict>)");
    // Without this check the loop below could prove nothing: if the whole list were refused for
    // some other reason, its prefixes would be refused too and the test would still pass.
    ASSERT_TRUE(UrbaXmlPlistReader::parse(bytes(document).data(), document.size(), kLimits)) << "the whole list is taken";
    // A cut in the trailing newline leaves a whole list.
    const std::size_t whole = document.rfind("</plist>") + std::strlen("</plist>");
    // whole is the index just past the final </plist>, so the longest prefix tried lacks just the
    // closing '>'. The loop starts at one byte, which leaves the empty document out.
    for (std::size_t length = 1; length < whole; ++length) {
        // Case keeps a bare pointer to the name, so the string needs a variable that outlives the
        // call below.
        const std::string name = "the first " + std::to_string(length) + " bytes";
        expectSameAsLibplist({name.c_str(), document.substr(0, length), false});
    }
}

TEST(XmlPlistReader, datesAreReadInUniversalTimeWhateverTheLocalZone)
{
    const char* saved = std::getenv("TZ");
    // The value is copied because the pointer from getenv may no longer be valid, or may show the
    // new value, once setenv has changed the variable. An absent variable is kept apart from an
    // empty one, since the two can select different zones.
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ before the dates are read; changing the variable
        // alone need not affect its conversions.
        tzset();
        // In July New York is four hours behind universal time, and Kolkata is five and a half
        // ahead, so a reader that went through local time would shift the first date by a
        // different amount in each zone. The other two lie around the zero point of property-list
        // dates: 2001-01-01T00:00:00Z is 0, and 1999-12-31T23:59:59Z is 366 days and one second
        // earlier, -31622401.
        expectSameAsLibplist({"dates", plist("<array><date>2026-07-01T12:00:00Z</date><date>2001-01-01T00:00:00Z</date>"
                                             "<date>1999-12-31T23:59:59Z</date></array>"),
                              true});
    }
    // The zone belongs to the whole process, so later tests would inherit the last one from the
    // loop. The checks in the loop use EXPECT, which does not leave the function, so a failed
    // comparison still gets here.
    if (previous)
        setenv("TZ", previous->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(XmlPlistReader, depthAndValueLimitsRefuseWhatTheyRefusedBefore)
{
    const int depth = UrbaPlistReader::kMaxTreeDepth;
    const std::size_t values = UrbaPlistReader::kMaxTreeValues;
    // The enclosing array counts as a value itself, hence the loop starts at 1 and adds one
    // element fewer than the limit. With a limit of 5 it would add four, making five values
    // together with the array.
    std::string flatAtLimit = "<array>", flatPastLimit;
    for (std::size_t i = 1; i < values; ++i)
        flatAtLimit += "<true/>";
    // Has to be built before the closing tag goes onto flatAtLimit, because it extends the still
    // open list by one more element.
    flatPastLimit = flatAtLimit + "<true/></array>";
    flatAtLimit += "</array>";
    // The second case shows that a scalar in the deepest allowed array does not count as a further
    // level; the third adds one more array and is refused.
    const std::vector<Case> cases = {
        {"containers at the depth limit", plist(nested(depth, "")), true},
        {"a value inside containers at the depth limit", plist(nested(depth, "<true/>")), true},
        {"containers one past the depth limit", plist(nested(depth + 1, "")), false},
        {"values at the limit", plist(flatAtLimit), true},
        {"values one past the limit", plist(flatPastLimit), false},
    };
    for (const Case& c : cases)
        expectSameAsLibplist(c);
    // The comparison above shows that both ways report the same error, not which one. Looking for
    // the words makes sure that this document falls to the depth limit and the next one to the
    // value limit.
    const auto past = bytes(plist(nested(depth + 1, "")));
    EXPECT_NE(UrbaPlistReader::parsePropertyList(past.data(), past.size()).error.find("nested too deeply"), std::string::npos);
    const auto many = bytes(plist(flatPastLimit));
    EXPECT_NE(UrbaPlistReader::parsePropertyList(many.data(), many.size()).error.find("too large"), std::string::npos);
}

TEST(XmlPlistReader, everyPatchArchiveIsTakenAndReadsBackAsWritten)
{
    auto patch = Patch::make();
    // The ampersand and the angle brackets cannot stand as they are in XML text, so the archive
    // has to escape them and the one-pass reader has to turn the entities back.
    patch->setName("Strobe & <Glow>");
    patch->setPatchVersion(5);
    patch->setModifiedDateToNow();
    // Output port of the module made in the previous round. It is null in the first round, so
    // module 0 has an unconnected input and modules 1 to 3 form a chain behind it.
    std::shared_ptr<PortOut> previous;
    for (int m = 0; m < 4; ++m) {
        auto module = Module::make();
        module->setModuleType(m % 2 ? "Oscillator" : "Mixer");
        module->setName("module " + std::to_string(m));
        auto knob = ParamScalarSnapshots::make();
        knob->setName("knob");
        // Gives reals that are awkward to write and read back: -0.0 for m = 0, and for m = 3 a
        // product that is not the double nearest to -0.3 but its neighbour, -0.30000000000000004.
        knob->setValue(-0.1 * m);
        knob->setValue3(1e-9);
        module->addParam(knob);
        auto choice = ParamChoice::make();
        choice->setName("choice");
        choice->setValue(m);
        module->addParam(choice);
        auto in = PortIn::make();
        in->setName("in");
        if (previous) {
            // A connection is recorded at both ends by identifier: the input names the output it
            // reads from, and that output lists the input.
            in->setInputID(previous->uuid());
            previous->addOutputID(in->uuid());
        }
        module->addPort(in);
        auto out = PortOut::make();
        out->setName("out");
        module->addPort(out);
        previous = out;
        patch->addModule(module);
    }
    const auto xml = UrbaCoder::archivedDataWithRootObject(patch);
    expectSameAsLibplist({"a patch", text(xml), true});
    // The patch read through either reader is the same patch: written again, the archives agree byte for byte.
    const auto back = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectWithData(xml));
    ASSERT_TRUE(back);
    const auto general = UrbaPlistReader::parsePropertyListGenerally(xml.data(), xml.size());
    const auto backGenerally = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectWithPlistOrJSON(general.tree));
    ASSERT_TRUE(backGenerally);
    // Comparing the rewritten archives covers whatever a patch writes out, without naming its
    // fields. The two are held against each other, not against the first archive, so this shows
    // that the choice of reader makes no difference, while the checks below compare with the
    // original patch.
    EXPECT_EQ(text(UrbaCoder::archivedDataWithRootObject(back)), text(UrbaCoder::archivedDataWithRootObject(backGenerally)));
    EXPECT_EQ(back->name(), patch->name());
    EXPECT_EQ(back->modules().size(), patch->modules().size());
    // Fixed documents complement the patch built above, whose modification date differs from run
    // to run.
    expectSameAsLibplist({"the golden patch", golden("patch.plist"), true});
    expectSameAsLibplist({"the golden shared graph", golden("shared-graph.plist"), true});
}

TEST(JsonReader, takesWhatNlohmannReadsAndGivesTheSameTree)
{
    const std::vector<Case> cases = {
        {"every kind of value",
         R"( {"text":"a \"b\" \\ \/ \b\f\n\r\t \u00e9\u4e2d \ud83d\ude00 — ünï 字","empty":"","zero":0,"minusZero":-0,)"
         R"("negative":-42,"largest":9223372036854775807,"smallest":-9223372036854775808,"real":0.30000000000000004,)"
         R"("integral":10.0,"exponent":-1.5E-300,"plusExponent":2e+3,"yes":true,"no":false,"nothing":null,)"
         R"("list":[{},[],[1,"x",[{"deep":[]}]]],"nul":"a\u0000b"} )",
         true},
        {"a scalar root", R"("alone")", true},
        {"a number root", "12", true},
        {"an integer above 64 bits", "[18446744073709551615]", false},
        {"an integer below 64 bits", "[-9223372036854775809]", false},
        {"a real out of range", "[1e999]", false},
        {"a leading zero", "[01]", false},
        {"a leading plus", "[+1]", false},
        {"a point without digits", "[1.]", false},
        {"a repeated key", R"({"a":1,"a":2})", false},
        {"a lone low surrogate", R"(["\udc00"])", false},
        {"a high surrogate without its pair", R"(["\ud800x"])", false},
        {"an unknown escape", R"(["\q"])", false},
        {"a raw control character", "[\"a\tb\"]", false},
        {"an overlong encoding", "[\"\xC0\xAF\"]", false},
        {"an encoded surrogate", "[\"\xED\xA0\x80\"]", false},
        {"a truncated sequence", "[\"\xE4\xB8\"]", false},
        {"a byte-order mark", "\xEF\xBB\xBF{}", false},
        {"a trailing comma", "[1,]", false},
        {"a missing value", R"({"a":})", false},
        {"a missing colon", R"({"a" 1})", false},
        {"an unquoted key", "{a:1}", false},
        {"text after the document", "{} {}", false},
        {"a mismatched bracket", "[}", false},
        {"an unclosed array", "[1,2", false},
        {"a word that is no literal", "[tru]", false},
        {"text holding a tag", R"({"name":"<plist><true/></plist>"})", true},
        // Cut off: each is refused without a byte past the end being read.
        {"cut after an opening bracket", "[", false},
        {"cut after a comma", "[3,", false},
        {"cut after a comma and a space", "[3, ", false},
        {"cut after a comma in a dictionary", R"({"a":1,)", false},
        {"cut after a colon", R"({"a":)", false},
        {"cut after a key", R"({"a")", false},
        {"cut inside a key", R"({"ab)", false},
        {"cut inside a string", R"(["abc)", false},
        {"cut inside a multi-byte character", "[\"\xE4\xB8", false},
        {"cut inside an escape", R"(["a\)", false},
        {"cut inside a Unicode escape", R"(["\u00)", false},
        {"cut between surrogates", R"(["\ud83d\)", false},
        {"cut inside a number", "[1.", false},
        {"cut inside an exponent", "[1e", false},
        {"cut after a minus", "[-", false},
        {"cut inside a literal", "[tr", false},
        {"a package's archive cut after a comma", R"({"$class":"Patch","modules":[1,)", false},
    };
    for (const Case& c : cases)
        expectSameAsNlohmann(c);
}

// Every prefix of a binary list holding every kind of value, and every cut of its object area with the offset
// table and trailer kept (so that the last object runs into the table): each is refused as malformed, without
// a byte past the end being read.
TEST(BinaryPlistReader, everyCutOfAListIsRefusedWithinItsBytes)
{
    // The values are chosen for their encodings. A binary list keeps lengths up to 14 in the
    // marker byte and puts longer ones in an integer after it, so the 37-byte text and the list of
    // 17 numbers take the longer form, which a cut can split. The last character of the unicode
    // text, U+1F39B, needs two UTF-16 units.
    auto tree = QRVNDictionary::make();
    tree->setObject("ascii", QRVNString::make("plain text of more than fifteen bytes"));
    tree->setObject("unicode", QRVNString::make("ünï 字 \xF0\x9F\x8E\x9B"));
    tree->setObject("integer", QRVNNumber::integer(-5));
    tree->setObject("large", QRVNNumber::integer(std::numeric_limits<std::int64_t>::max()));
    tree->setObject("real", QRVNNumber::real(0.25));
    tree->setObject("flag", QRVNNumber::boolean(true));
    tree->setObject("date", std::make_shared<QRVNDate>(600000000.5));
    tree->setObject("data", std::make_shared<QRVNData>(std::vector<std::uint8_t>{0, 1, 2, 255}));
    auto list = QRVNArray::make();
    for (int i = 0; i < 17; ++i)
        list->append(QRVNNumber::integer(i * 1000));
    tree->setObject("list", list);
    const auto written = UrbaPlistWriter::binary(tree);
    ASSERT_TRUE(written);
    // Refers into written, which therefore has to stay alive and unchanged for the rest of the
    // test.
    const std::vector<std::uint8_t>& whole = *written;
    constexpr UrbaBinaryPlistReader::Limits limits{UrbaPlistReader::kMaxTreeDepth, UrbaPlistReader::kMaxTreeValues,
                                                   UrbaPlistReader::kMaxTreeBytes};
    // Shows that the list is readable within these limits before it is cut, so that the refusals
    // below come from the cuts.
    ASSERT_TRUE(UrbaBinaryPlistReader::parse(whole.data(), whole.size(), limits).tree);
    // Besides the missing tree it asks for the word "malformed", so a cut refused for another
    // reason, such as a limit, does not pass.
    const auto refused = [&](const std::vector<std::uint8_t>& cut, const std::string& what) {
        SCOPED_TRACE(what);
        const auto read = UrbaBinaryPlistReader::parse(cut.data(), cut.size(), limits);
        EXPECT_FALSE(read.tree);
        EXPECT_NE(read.error.find("malformed"), std::string::npos) << read.error;
    };
    // Starts at 8, the length of the "bplist00" header, so that each cut still announces itself as
    // a binary list. A cut is copied to a vector of its own instead of passing a shorter length
    // for whole: what lies past its end is then not the rest of the list, and a memory checker can
    // notice a read there.
    for (std::size_t length = 8; length < whole.size(); ++length)
        refused(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)),
                "the first " + std::to_string(length) + " bytes");
    // The trailer is the last 32 bytes, and its last 8 hold the position of the offset table,
    // highest byte first. Final bytes 01 2C, for example, give (1 << 8) | 0x2C = 300.
    const std::size_t trailer = whole.size() - 32;
    std::uint64_t table = 0;
    for (std::size_t i = trailer + 24; i < whole.size(); ++i)
        table = (table << 8) | whole[i];
    // objects is where the kept part ends, header included: 9 leaves a single byte of objects, and
    // table - 1 drops just the last one. The value table itself would rebuild the whole list.
    for (std::size_t objects = 9; objects < table; ++objects) {
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(objects));
        // The offsets in the table are left as they were, so those of objects beyond the cut now
        // point into the table, the trailer or past the end.
        cut.insert(cut.end(), whole.begin() + static_cast<std::ptrdiff_t>(table), whole.end());
        // Writes the table's new position into the trailer, lowest byte last: for 300 the final
        // byte becomes 2C and the one before it 01. With the old position the reader would look
        // for the table too far on, and the cut would test a misplaced table instead of objects
        // running into it.
        for (int i = 0; i < 8; ++i)
            cut[cut.size() - 1 - static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(objects >> (8 * i));
        refused(cut, "the object area cut to " + std::to_string(objects) + " bytes");
    }
}

// Every prefix of a document holding every kind of value: the one-pass reader refuses each, as nlohmann-json
// does, without reading past its end.
TEST(JsonReader, everyCutOfADocumentIsRefusedWithinItsBytes)
{
    const std::string document =
        R"({"text":"a \"b\" \\ \u00e9\ud83d\ude00 ü字","n":-12.5e-3,"i":42,"yes":true,"no":false,"nothing":null,)"
        R"("list":[{},[],[1,"x",[{"deep":[]}]]],"modules":[1, 2 ,3]})";
    // As in the XML test, the whole document has to be taken first, or the refusal of its prefixes
    // would say nothing.
    ASSERT_TRUE(UrbaJsonReader::parse(bytes(document).data(), document.size(), kJsonLimits)) << "the whole document is taken";
    // The document ends with its closing brace, without a newline, so one byte less is already
    // incomplete. The root has to be a container for this to hold: a prefix of the number 12 is 1,
    // which is a whole document itself.
    for (std::size_t length = 1; length < document.size(); ++length) {
        const std::string name = "the first " + std::to_string(length) + " bytes";
        expectSameAsNlohmann({name.c_str(), document.substr(0, length), false});
    }
}

TEST(JsonReader, depthAndValueLimitsRefuseWhatTheyRefusedBefore)
{
    const int depth = UrbaPlistReader::kMaxTreeDepth;
    // arrays(2, "1") gives [[1]]. The round brackets in std::string(levels, '[') matter: braces
    // would make a string of two characters from the number and the bracket.
    const auto arrays = [](int levels, const std::string& inner) { return std::string(levels, '[') + inner + std::string(levels, ']'); };
    // Already two values, the array and its first element, which stands apart because it has no
    // comma before it. The loop therefore starts at 2: with a limit of 5 it adds three more,
    // giving [true,true,true,true], five values with the array.
    std::string atLimit = "[true";
    for (std::size_t i = 2; i < UrbaPlistReader::kMaxTreeValues; ++i)
        atLimit += ",true";
    // Taken from the still open text, so it must come before the closing bracket is added to
    // atLimit.
    const std::string pastLimit = atLimit + ",true]";
    atLimit += "]";
    const std::vector<Case> cases = {
        {"containers at the depth limit", arrays(depth, ""), true},
        {"a value inside containers at the depth limit", arrays(depth, "1"), true},
        {"containers one past the depth limit", arrays(depth + 1, ""), false},
        {"values at the limit", atLimit, true},
        {"values one past the limit", pastLimit, false},
    };
    for (const Case& c : cases)
        expectSameAsNlohmann(c);
    // expectSameAsNlohmann does not look at error texts, so the reason for each refusal is checked
    // here, through the entry point that accepts both formats.
    const auto deep = bytes(arrays(depth + 1, ""));
    EXPECT_NE(UrbaPlistReader::parse(deep.data(), deep.size()).error.find("nested too deeply"), std::string::npos);
    const auto many = bytes(pastLimit);
    EXPECT_NE(UrbaPlistReader::parse(many.data(), many.size()).error.find("too large"), std::string::npos);
}

TEST(JsonReader, everyPatchArchiveIsTaken)
{
    auto patch = Patch::make();
    // The quotes and the backslash need escapes in JSON, while the angle brackets and the accented
    // letter may stand as they are.
    patch->setName("Strobe \"Glow\" \\ <é>");
    patch->setModifiedDateToNow();
    for (int m = 0; m < 3; ++m) {
        auto module = Module::make();
        module->setModuleType("Mixer");
        auto knob = ParamScalarSnapshots::make();
        // A tab may not appear raw in a JSON string, and the reader refuses one, so this name is
        // readable only if the writer escapes it.
        knob->setName("knob\t" + std::to_string(m));
        // Subtracting 1e-12 gives a tiny negative number for m = 0 and values just below 0.1 and
        // 0.2 for the others, so the reals need many digits or an exponent.
        knob->setValue(0.1 * m - 1e-12);
        module->addParam(knob);
        patch->addModule(module);
    }
    const auto json = UrbaCoder::archivedDataWithRootObject(patch, UrbaCoder::OutputFormat::JSON);
    expectSameAsNlohmann({"a patch", text(json), true});
    const auto back = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectWithData(json));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name(), patch->name());
    // The second path decodes the same bytes with the general reader. Both patches are then
    // written as JSON again and must agree, which covers whatever a patch archives.
    const auto general = UrbaPlistReader::parseJSONGenerally(json.data(), json.size());
    const auto backGenerally = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectWithPlistOrJSON(general.tree));
    ASSERT_TRUE(backGenerally);
    EXPECT_EQ(text(UrbaCoder::archivedDataWithRootObject(back, UrbaCoder::OutputFormat::JSON)),
              text(UrbaCoder::archivedDataWithRootObject(backGenerally, UrbaCoder::OutputFormat::JSON)));
}

// The fuzzers' seeds, read the way the differential fuzzer reads them: the one-pass readers agree with the
// general ones on every seed, and a seed cut off ("seed-cut-...") is refused by both.
TEST(OnePassReaders, everyFuzzSeedReadsAsTheGeneralReadersReadIt)
{
    // The corpus is found from the source folder named in the environment, or from the working
    // directory if that is not set. If the folder does not exist, directory_iterator throws and
    // the test fails.
    const char* source = std::getenv("VEXEL_SOURCE_DIR");
    const auto corpus = std::filesystem::path(source ? source : ".") / "tests/engine/model/fuzz/corpus";
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        seeds.push_back(entry.path());
    // The order of a directory listing is unspecified; sorting makes failures appear in the same
    // order on each run.
    std::sort(seeds.begin(), seeds.end());
    // Guards against a wrong or nearly empty folder, where the loop would check little or nothing
    // and still pass.
    ASSERT_GT(seeds.size(), 20u) << corpus;
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.filename().string());
        const auto data = bytes(readFile(seed));
        const auto agree = [](const UrbaPlistReader::Result& read, const UrbaPlistReader::Result& general) {
            EXPECT_EQ(tree_difference::difference(read.tree, general.tree), "");
            EXPECT_EQ(read.format, general.format);
            EXPECT_EQ(read.error, general.error);
        };
        agree(UrbaPlistReader::parsePropertyList(data.data(), data.size()),
              UrbaPlistReader::parsePropertyListGenerally(data.data(), data.size()));
        // Seeds are not sorted by format: each one goes through the property-list and the JSON
        // readers, so a seed in the other format checks that both sides refuse it with the same
        // error.
        agree(UrbaPlistReader::parseJSON(data.data(), data.size()), UrbaPlistReader::parseJSONGenerally(data.data(), data.size()));
        // With a start position of 0, rfind can match at the beginning of the name alone, which
        // makes this a test for a prefix. parse tries both formats, so a cut seed must give no
        // tree as either of them.
        if (seed.filename().string().rfind("seed-cut-", 0) == 0) {
            EXPECT_FALSE(UrbaPlistReader::parse(data.data(), data.size()).tree);
        }
    }
}

// The fuzzers hold the readers to each other through the same comparison: a binary list whose date is not a
// number reads so on both sides, which is agreement, as it is for numbers.
TEST(TreeDifference, datesThatAreNotANumberAreTheSameReading)
{
    // "bplist00", an array of one reference (object 1), a date of the bits of a quiet NaN, the offset table,
    // the trailer (offset and reference sizes 1, two objects, top object 0, table at byte 19).
    std::vector<std::uint8_t> list = {'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xA1, 0x01,
                                      0x33, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0, 0x08, 0x0A};
    // The array takes bytes 8 and 9 and the date bytes 10 to 18, a marker and eight bytes of
    // value. Hence the offsets 08 and 0A and a table at 19; changing the objects means recomputing
    // these numbers.
    const std::uint8_t trailer[32] = {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 19};
    list.insert(list.end(), trailer, trailer + 32);
    const auto read = UrbaPlistReader::parsePropertyList(list.data(), list.size());
    const auto general = UrbaPlistReader::parsePropertyListGenerally(list.data(), list.size());
    // Fatal checks are used from here on because the following lines dereference what they have
    // found.
    ASSERT_TRUE(read.tree) << read.error;
    const auto dates = qrvn_cast<QRVNArray>(read.tree);
    ASSERT_TRUE(dates && dates->items().size() == 1u);
    const auto date = qrvn_cast<QRVNDate>(dates->items()[0]);
    ASSERT_TRUE(date && std::isnan(date->secondsSinceReferenceDate()));
    // A NaN is unequal even to itself, so a comparison with == would report a difference between
    // two identical readings.
    EXPECT_EQ(tree_difference::difference(read.tree, general.tree), "");

    const auto one = std::make_shared<QRVNDate>(1.0);
    // The other side of the rule: two NaN dates count as equal, but a NaN beside a real date must
    // still be reported, or a reader that lost a date's value could go unnoticed.
    EXPECT_NE(tree_difference::difference(date, one), "") << "a date that is a number differs from one that is not";
}
