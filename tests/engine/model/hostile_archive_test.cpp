// Archives from other machines: malformed, truncated, wrongly typed or hostile files give a clear error (or
// nothing) and never crash, hang or half-load; writes are atomic; a written patch is a standard property list.

#include "ArchiveTestSupport.h"
#include "HostileArchives.h"

#include "engine/model/HZXAtomicFile.h"
#include "engine/model/Patch.h"
#include "engine/model/PortIn.h"
#include "engine/model/PresetPack.h"
#include "engine/model/UrbaPlistReader.h"
#include "engine/model/UrbaPlistWriter.h"

#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNData.h"
#include "foundation/model/QRVNDate.h"
#include "foundation/model/QRVNNumber.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include <sys/stat.h>

using namespace model_test;

namespace {
std::string nested(const std::string& open, const std::string& close, int depth, const std::string& middle = "")
{
    std::string out;
    out.reserve((open.size() + close.size()) * static_cast<std::size_t>(depth) + middle.size());
    for (int i = 0; i < depth; ++i)
        out += open;
    out += middle;
    for (int i = 0; i < depth; ++i)
        out += close;
    return out;
}

const std::string kPlistHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";

QRVNError readPatchError(const std::string& archive)
{
    QRVNError error;
    error.code = -1;
    auto patch = UrbaCoder::unarchiveObjectOfClassWithData(bytes(archive), "Patch", &error);
    EXPECT_EQ(patch, nullptr) << "the archive must be refused";
    return error;
}
} // namespace

TEST(HostileArchive, malformedPatchArchivesAreRefusedWithAReadableError)
{
    const std::string patch = golden("patch.plist");
    struct Case { const char* what; std::string archive; const char* mentions; };
    const Case cases[] = {
        {"truncated", patch.substr(0, patch.size() / 2), "neither a property list nor JSON"},
        {"empty", "", "neither"},
        {"wrong root class", R"({"$class":"PatchList","name":"x"})", "PatchList, not a Patch"},
        {"unknown root class", R"({"$class":"NSTask","launchPath":"/bin/sh"})", "holds no object"},
        {"plain dictionary root", R"({"name":"x"})", "not a Patch"},
        {"modules of the wrong kind", R"({"$class":"Patch","modules":"all of them"})", "\"modules\" should be an array of modules"},
        {"module of the wrong class", R"({"$class":"Patch","modules":[{"$class":"Author"}]})", "\"modules.0\" should be a Module"},
        {"unknown module class", R"({"$class":"Patch","modules":[{"$class":"EvilModule"}]})", "\"modules.0\" should be a Module"},
        {"param of the wrong class", R"({"$class":"Patch","modules":[{"$class":"Module","params":{"p":{"$class":"PortIn"}}}]})",
         "\"params.p\" should be a dictionary of params"},
        {"name that is a number", R"({"$class":"Patch","name":12})", "\"name\" should be a string"},
        {"date that is a string", R"({"$class":"Patch","dateCreated":"yesterday"})", "\"dateCreated\" should be a date"},
        {"alias cycle through modules", R"({"$class":"Patch","modules":[{"$alias":"modules"}]})", "cycle of aliases"},
        {"alias to the root as author", R"({"$class":"Patch","author":{"$alias":"$root"}})", "\"author\" should be an Author"},
        {"alias to the root inside a module list", R"({"$class":"Patch","modules":[{"$alias":"$root"}]})", "cycle of aliases"},
        {"alias that is not a path", R"({"$class":"Patch","author":{"$alias":7}})", "does not hold a key path"},
        {"malformed base64", R"({"$class":"Patch","name":{"$data":"@@@"}})", "malformed Base64"},
        {"deep JSON nesting", nested("[", "]", 100000), "nested too deeply"},
        {"deep plist nesting", kPlistHead + nested("<array>", "</array>", 300000) + "</plist>", "nested too deeply"},
        {"deep object nesting", nested(R"({"$class":"Rack","workingPatch":)", "}", 300, "null"), "nested more than 256 levels"},
        {"version record as patch", R"({"$class":"QRVNModelObjectStored","objectType":"Patch"})", "Unsupported Version Number Decoded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRVNError error = readPatchError(c.archive);
        EXPECT_EQ(error.domain, "com.Quorvane.Model.ErrorDomain");
        EXPECT_NE(error.localizedDescription.find(c.mentions), std::string::npos) << error.localizedDescription;
    }
}

// A binary list may refer to one object from many places; copied out, a chain of shared references grows
// exponentially. The graph is measured first, so the refusal comes before anything is built.
TEST(HostileArchive, sharedReferenceChainsAreRefusedBeforeTheyExpand)
{
    struct Case { int references; int levels; };
    for (const Case c : {Case{4, 32}, Case{2, 64}, Case{16, 16}}) {
        SCOPED_TRACE(std::to_string(c.references) + " references over " + std::to_string(c.levels) + " levels");
        QRVNError error;
        EXPECT_EQ(UrbaCoder::unarchiveObjectOfClassWithData(hostile::sharedReferenceChain(c.references, c.levels), "", &error), nullptr);
        EXPECT_NE(error.localizedDescription.find("more than 50000 values"), std::string::npos) << error.localizedDescription;
    }
    // A small graph of shared references still reads, as one copy at each place.
    auto small = qrvn_cast<QRVNArray>(UrbaCoder::unarchiveObjectWithData(hostile::sharedReferenceChain(3, 4)));
    ASSERT_TRUE(small);
    ASSERT_EQ(small->count(), 3u);
    EXPECT_NE(small->at(0), small->at(1)) << "each place holds its own copy";
    std::size_t leaves = 0;
    std::vector<QRVNObjectRef> pending{small};
    while (!pending.empty()) {
        auto value = pending.back();
        pending.pop_back();
        if (auto array = qrvn_cast<QRVNArray>(value))
            for (const auto& item : array->items())
                pending.push_back(item);
        else if (auto text = qrvn_cast<QRVNString>(value); text && text->value() == "x")
            ++leaves;
    }
    EXPECT_EQ(leaves, 81u);
}

// Every value read is recorded under its key path; a small archive with long keys above a wide array would make
// those paths take far more memory than the archive itself (14 KB here, 19 million characters of paths).
TEST(HostileArchive, keyPathsAreBoundedInAll)
{
    std::string json;
    for (int level = 0; level < 20; ++level)
        json += "{\"" + std::string(190, char('a' + level)) + "\":";
    json += "[";
    for (int i = 0; i < 5000; ++i)
        json += i ? ",1" : "1";
    json += "]" + std::string(20, '}');
    QRVNError error;
    EXPECT_EQ(UrbaCoder::unarchiveObjectOfClassWithData(bytes(json), "", &error), nullptr);
    EXPECT_NE(error.localizedDescription.find("key paths hold more than 16777216 characters"), std::string::npos)
        << error.localizedDescription;
}

// Text forms hold no shared references, but a flat list of tiny values still builds a tree far larger than the
// text (16 MB of "<true/>" made libplist alone take 260 MB): the values are counted before any tree is built.
TEST(HostileArchive, textArchivesWithTooManyValuesAreRefusedNamingTheLimit)
{
    std::string xml = kPlistHead + "<array>";
    std::string json = "[";
    for (int i = 0; i < 60000; ++i) {
        xml += "<true/>";
        json += i ? ",1" : "1";
    }
    xml += "</array></plist>";
    json += "]";
    for (const auto& [what, text] : {std::pair{"XML", xml}, std::pair{"JSON", json}}) {
        SCOPED_TRACE(what);
        const auto parsed = UrbaPlistReader::parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        EXPECT_FALSE(parsed.tree);
        EXPECT_NE(parsed.error.find("more than 50000 values"), std::string::npos) << parsed.error;
    }
    const std::string small = kPlistHead + "<array><true/><!-- <true/> --><dict><key>k</key><string>v</string></dict></array></plist>";
    const auto parsed = UrbaPlistReader::parse(reinterpret_cast<const std::uint8_t*>(small.data()), small.size());
    ASSERT_TRUE(parsed.tree) << parsed.error;
}

// Nesting is measured on the binary list's own structure before any value is made, so even lists far inside
// the size limit (100,000 levels in 900 KB) are refused at once, naming the limit.
TEST(HostileArchive, deepBinaryNestingIsRefusedNamingTheLimit)
{
    struct Case { const char* what; std::vector<std::uint8_t> archive; };
    hostile::BinaryListBuilder cycle;
    cycle.add(hostile::BinaryListBuilder::array({1}));
    cycle.add(hostile::BinaryListBuilder::array({0}));
    const Case cases[] = {
        {"16,000 one-element arrays", hostile::nestedArrays(16000)},
        {"100,000 one-element arrays", hostile::nestedArrays(100000)},
        {"a patch whose name sits 2,000 levels deep", hostile::patchWithDeepName(2000)},
        {"513 levels", hostile::nestedArrays(513)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QRVNError error;
        EXPECT_EQ(UrbaCoder::unarchiveObjectOfClassWithData(c.archive, "Patch", &error), nullptr);
        EXPECT_NE(error.localizedDescription.find("nested too deeply: more than 512 levels"), std::string::npos) << error.localizedDescription;
    }
    QRVNError error;
    EXPECT_EQ(UrbaCoder::unarchiveObjectOfClassWithData(cycle.build(0), "", &error), nullptr);
    EXPECT_NE(error.localizedDescription.find("contains itself"), std::string::npos) << error.localizedDescription;
    EXPECT_TRUE(UrbaPlistReader::parse(hostile::nestedArrays(512).data(), hostile::nestedArrays(512).size()).tree)
        << "512 levels are within the limit";
    // XML is measured by a scan of the text before libplist builds its tree.
    const std::string xml = kPlistHead + nested("<array>", "</array>", 600) + "</plist>";
    const auto parsed = UrbaPlistReader::parse(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
    EXPECT_FALSE(parsed.tree);
    EXPECT_NE(parsed.error.find("more than 512 levels"), std::string::npos) << parsed.error;
    const std::string commented = kPlistHead + "<!-- " + nested("<array>", "", 600) + " -->" + nested("<array>", "</array>", 3) + "</plist>";
    EXPECT_TRUE(UrbaPlistReader::parse(reinterpret_cast<const std::uint8_t*>(commented.data()), commented.size()).tree)
        << "elements inside comments do not count";
}

// Every kind of value a binary list holds reads back as written, through the reader of our own.
TEST(HostileArchive, binaryListValuesReadBackExactly)
{
    auto tree = QRVNDictionary::make();
    tree->setObject("ascii", QRVNString::make("plain"));
    tree->setObject("unicode", QRVNString::make("Ünïcødé \xF0\x9F\x8E\x9B knob"));
    tree->setObject("negative", QRVNNumber::integer(-5));
    tree->setObject("min", QRVNNumber::integer(std::numeric_limits<std::int64_t>::min()));
    tree->setObject("max", QRVNNumber::integer(std::numeric_limits<std::int64_t>::max()));
    tree->setObject("real", QRVNNumber::real(0.25));
    tree->setObject("flag", QRVNNumber::boolean(true));
    tree->setObject("date", std::make_shared<QRVNDate>(600000000.5));
    tree->setObject("data", std::make_shared<QRVNData>(std::vector<std::uint8_t>{0, 1, 2, 255}));
    auto list = QRVNArray::make();
    for (int i = 0; i < 40; ++i)
        list->append(QRVNString::make("item " + std::to_string(i)));
    tree->setObject("list", list);
    const auto written = UrbaPlistWriter::binary(tree);
    ASSERT_TRUE(written);
    const auto parsed = UrbaPlistReader::parse(written->data(), written->size());
    ASSERT_TRUE(parsed.tree) << parsed.error;
    EXPECT_EQ(parsed.format, UrbaPlistReader::Format::Binary);
    auto back = qrvn_cast<QRVNDictionary>(parsed.tree);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->count(), tree->count());
    for (std::size_t i = 0; i < tree->count(); ++i) {
        const auto& [key, value] = tree->entries()[i];
        SCOPED_TRACE(key);
        EXPECT_EQ(back->entries()[i].first, key) << "dictionaries keep the file's key order";
        EXPECT_TRUE(back->objectForKey(key)->isEqual(*value));
    }
    EXPECT_EQ(qrvn_cast<QRVNNumber>(back->objectForKey("negative"))->kind(), QRVNNumber::Kind::Integer);
}

// Integers beyond the field's width fail the read naming the key, in every form of archive; before, 2^64 read
// as -1 and passed the newer-version check.
TEST(HostileArchive, integersOutsideTheFieldsRangeFailTheReadNamingTheKey)
{
    const auto xmlPatch = [](const std::string& version) {
        return bytes(kPlistHead + "<dict><key>$class</key><string>Patch</string><key>patchVersion</key><integer>" + version +
                     "</integer></dict></plist>");
    };
    struct Case { const char* what; std::vector<std::uint8_t> archive; };
    const Case cases[] = {
        {"XML 2^64", xmlPatch("18446744073709551616")},
        {"XML 2^64 - 1", xmlPatch("18446744073709551615")},
        {"XML 2^32", xmlPatch("4294967296")},
        {"XML -2^31 - 1", xmlPatch("-2147483649")},
        {"binary 128-bit 2^64", hostile::binaryPatchWithVersion(1, 0)},
        {"binary 128-bit 2^64 - 1", hostile::binaryPatchWithVersion(0, ~std::uint64_t{0})},
        {"JSON 2^64", bytes(R"({"$class":"Patch","patchVersion":18446744073709551616})")},
        {"JSON real", bytes(R"({"$class":"Patch","patchVersion":1e30})")},
        {"numeric text", bytes(R"({"$class":"Patch","patchVersion":"99999999999999999999"})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QRVNError error;
        EXPECT_EQ(UrbaCoder::unarchiveObjectOfClassWithData(c.archive, "Patch", &error), nullptr);
        EXPECT_NE(error.localizedDescription.find("\"patchVersion\" in the archive is outside the range of a 32-bit integer"), std::string::npos)
            << error.localizedDescription;
    }
    for (const auto& [version, expected] : {std::pair{"-1", -1}, std::pair{"2147483647", 2147483647}}) {
        auto patch = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectOfClassWithData(xmlPatch(version), "Patch", nullptr));
        ASSERT_TRUE(patch) << version;
        EXPECT_EQ(patch->patchVersion(), expected);
    }
    const auto bigBinary = hostile::binaryPatchWithVersion(~std::uint64_t{0}, ~std::uint64_t{0});   // -1 in 128 bits
    auto patch = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectOfClassWithData(bigBinary, "Patch", nullptr));
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->patchVersion(), -1);
}

// One module, param or port object in two places of a patch would tie the places together: editing one edits
// the other, and the module would be built twice.
TEST(HostileArchive, oneObjectStandingInTwoPlacesOfAPatchIsRefusedAsMalformed)
{
    const std::string module = R"({"$class":"Module","uuid":"A","params":{"p":{"$class":"ParamScalar","uuid":"p","value":1}},)"
                               R"("ports":{"i":{"$class":"PortIn","uuid":"i"}}})";
    struct Case { const char* what; std::string archive; const char* mentions; };
    const Case cases[] = {
        {"one module 1,000 times", hostile::patchWithOneModuleManyTimes(1000), "module at \"modules.1\" is the one at \"modules.0\""},
        {"a param in two modules",
         R"({"$class":"Patch","modules":[)" + module + R"(,{"$class":"Module","uuid":"B","params":{"q":{"$alias":"modules.0.params.p"}}}]})",
         "param at \"modules.1.params.q\""},
        {"a port in two modules",
         R"({"$class":"Patch","modules":[)" + module + R"(,{"$class":"Module","uuid":"B","ports":{"j":{"$alias":"modules.0.ports.i"}}}]})",
         "port at \"modules.1.ports.j\""},
        {"a rack's working patch",
         R"({"$class":"Rack","workingPatch":{"$class":"Patch","modules":[)" + module + R"(,{"$alias":"workingPatch.modules.0"}]}})",
         "module at \"modules.1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QRVNError error;
        EXPECT_EQ(UrbaCoder::unarchiveObjectOfClassWithData(bytes(c.archive), "", &error), nullptr);
        EXPECT_NE(error.localizedDescription.find("malformed"), std::string::npos) << error.localizedDescription;
        EXPECT_NE(error.localizedDescription.find(c.mentions), std::string::npos) << error.localizedDescription;
    }
    const std::string two = R"({"$class":"Patch","modules":[)" + module + R"(,{"$class":"Module","uuid":"B"}]})";
    auto patch = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectOfClassWithData(bytes(two), "Patch", nullptr));
    ASSERT_TRUE(patch) << "distinct modules read as before";
    EXPECT_EQ(patch->modules().size(), 2u);
}

TEST(HostileArchive, nulCharactersInKeysOrXmlAreRefusedAndNeverWritten)
{
    const char* source = std::getenv("VEXEL_SOURCE_DIR");
    const auto corpus = std::filesystem::path(source ? source : ".") / "tests/engine/model/fuzz/corpus";
    std::string xml = kPlistHead + "<dict><key>a</key><string>b</string></dict></plist>";
    xml[xml.find("<string>b") + 8] = '\0';
    const std::string inputs[] = {readFile(corpus / "seed-nul-key.bplist"), xml};
    for (const auto& input : inputs) {
        ASSERT_FALSE(input.empty());
        QRVNError error;
        EXPECT_EQ(UrbaCoder::unarchiveObjectOfClassWithData(bytes(input), "", &error), nullptr);
        EXPECT_FALSE(error.localizedDescription.empty());
    }
    // A NUL inside a binary list's text value reads without harm (libplist ends the text there).
    auto valued = qrvn_cast<QRVNDictionary>(UrbaCoder::unarchiveObjectWithData(bytes(readFile(corpus / "seed-nul-string.bplist"))));
    ASSERT_TRUE(valued);
    EXPECT_EQ(qrvn_cast<QRVNString>(valued->objectForKey("k"))->value().substr(0, 1), "a");
    // What this system writes never holds NUL: it is left out of keys and text in both property-list forms.
    auto tree = QRVNDictionary::make();
    tree->setObject(std::string("ke\0y", 4), QRVNString::make(std::string("a\0b", 3)));
    for (const auto& written : {UrbaPlistWriter::binary(tree), UrbaPlistWriter::xml(tree)}) {
        ASSERT_TRUE(written);
        auto back = qrvn_cast<QRVNDictionary>(UrbaCoder::unarchiveObjectWithData(*written));
        ASSERT_TRUE(back);
        ASSERT_TRUE(back->contains("key"));
        EXPECT_EQ(qrvn_cast<QRVNString>(back->objectForKey("key"))->value(), "ab");
    }
}

TEST(HostileArchive, decodingExceptionsNeverEscapeFileReading)
{
    const auto folder = makeTempDir("hostile");
    writeFile(folder / "presets.plist", R"({"$class":"QRVNModelObjectStored","objectType":"Nope","modelInfo":{"$class":"QRVNModelInfo","versionNumber":1}})");
    QRVNError error;
    std::shared_ptr<PresetPack> pack;
    EXPECT_NO_THROW(pack = PresetPack::presetPackFromPlist(folder / "presets.plist", &error));
    EXPECT_EQ(pack, nullptr);
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.localizedDescription, "Unknown Class Decoded");

    writeFile(folder / "presets.plist", R"({"$class":"Patch"})");
    EXPECT_EQ(PresetPack::presetPackFromPlist(folder / "presets.plist", &error), nullptr) << "a preset list that is not a PresetPack is refused";
    EXPECT_NE(error.localizedDescription.find("not a PresetPack"), std::string::npos);
    EXPECT_EQ(PresetPack::presetPackFromPlist(folder / "missing.plist", &error), nullptr);
    EXPECT_NE(error.localizedDescription.find("Could not open"), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST(HostileArchive, cyclicGenericGraphReadsAndCanBeReleased)
{
    auto root = qrvn_cast<QRVNDictionary>(UrbaCoder::unarchiveObjectWithData(bytes(R"({"self":{"$alias":"$root"},"list":[{"$alias":"list"}]})")));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->objectForKey("self"), root);
    auto list = qrvn_cast<QRVNArray>(root->objectForKey("list"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->at(0), list);
    UrbaCoder::breakReferenceCycles(root);
    EXPECT_EQ(root->count(), 0u);
}

TEST(HostileArchive, writesReplaceTheFileAtomicallyAndKeepTheOldOneOnFailure)
{
    const auto folder = makeTempDir("atomic");
    const auto target = folder / "patch.plist";
    auto patch = Patch::make();
    patch->setName("first");
    ASSERT_TRUE(UrbaCoder::archiveRootObjectToFile(patch, target));
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    patch->setName("second");
    ASSERT_TRUE(UrbaCoder::archiveRootObjectToFile(patch, target));
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "the new contents arrive by rename, never by rewriting the old file";
    EXPECT_NE(readFile(target).find("second"), std::string::npos);

    // A folder in the way of the rename: the write fails, the folder and its contents stay, no temporary is left.
    const auto blocked = folder / "blocked.plist";
    std::filesystem::create_directories(blocked / "inside");
    QRVNError error;
    EXPECT_FALSE(UrbaCoder::archiveRootObjectToFile(patch, blocked, &error));
    EXPECT_FALSE(error.localizedDescription.empty());
    EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 2u) << "only patch.plist and the blocking folder remain";
    std::filesystem::remove_all(folder);
}

// An object that raises while it is written (a stored property its class does not expose) fails the file write
// with an error instead of ending the program, and the archive already on disk stays as it was.
TEST(HostileArchive, objectThatCannotWriteItselfFailsTheFileWriteAndKeepsTheOldFile)
{
    registerTestClasses();
    const auto folder = makeTempDir("unwritable");
    const auto target = folder / "settings.plist";
    auto object = std::make_shared<TestEndpointInfo>();
    object->name = "good";
    ASSERT_TRUE(UrbaCoder::archiveRootObjectToFile(object, target));
    const std::string before = readFile(target);

    object->modelInfo()->addFeatureWithName("extra", {"colour"});
    QRVNError error;
    bool written = true;
    EXPECT_NO_THROW(written = UrbaCoder::archiveRootObjectToFile(object, target, &error));
    EXPECT_FALSE(written);
    EXPECT_NE(error.localizedDescription.find("colour"), std::string::npos) << error.localizedDescription;
    EXPECT_EQ(readFile(target), before);
    std::filesystem::remove_all(folder);
}

TEST(HostileArchive, writtenPatchParsesAsStandardPropertyListWithPython)
{
    const auto folder = makeTempDir("plistlib");
    auto patch = std::dynamic_pointer_cast<Patch>(UrbaCoder::unarchiveObjectWithData(bytes(golden("patch.plist"))));
    ASSERT_TRUE(patch);
    patch->setName(std::string("Odd \x01 name & <more>"));
    ASSERT_TRUE(UrbaCoder::archiveRootObjectToFile(patch, folder / "patch.plist"));
    const std::string command = "python3 -c 'import plistlib,sys; d=plistlib.load(open(sys.argv[1],\"rb\")); "
                                "assert d[\"$class\"]==\"Patch\"; assert d[\"modules\"][0][\"$class\"]==\"Module\"; "
                                "assert d[\"name\"]==\"Odd  name & <more>\"; assert d[\"saveVideoSourcesWithPatch\"] is False' " +
                                (folder / "patch.plist").string();
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::filesystem::remove_all(folder);
}

// What was read is written again in time of the order of the reading, whatever the archive's shape: a small
// binary list can make a dictionary of many keys or long key paths, and before, writing the first was quadratic
// in its keys (JSON and binary forms: each key was looked for among those already written) and the second took
// time in the length of every value's key path (the reading only counts them). Measured in processor time of this
// thread, the better of three runs of each; the writing of each form must stay within four times the reading.
TEST(HostileArchive, writingWhatWasReadTakesTimeOfTheOrderOfReadingIt)
{
    const auto cpuSeconds = [](const std::function<void()>& work) {
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            timespec start{}, end{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
            work();
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
            best = std::min(best, static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9);
        }
        return best;
    };
    struct Case { const char* what; std::vector<std::uint8_t> archive; };
    const Case cases[] = {
        {"12,000 keys sharing one value", hostile::wideDictionaryOfOneSharedValue(12000)},
        {"20 keys of 180 characters above 4,000 shared arrays", hostile::longKeysAboveASharedArray(20, 180, 4000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QRVNObjectRef root;
        const double reading = cpuSeconds([&] { root = UrbaCoder::unarchiveObjectWithData(c.archive); });
        ASSERT_TRUE(root);
        for (const auto format : {UrbaCoder::OutputFormat::XML, UrbaCoder::OutputFormat::JSON, UrbaCoder::OutputFormat::Binary}) {
            SCOPED_TRACE(static_cast<int>(format));
            std::vector<std::uint8_t> written;
            const double writing = cpuSeconds([&] { written = UrbaCoder::archivedDataWithRootObject(root, format); });
            EXPECT_LT(writing, 4.0 * reading) << "read in " << reading << " s, written in " << writing << " s";
            auto again = UrbaCoder::unarchiveObjectWithData(written);
            ASSERT_TRUE(again) << "what was written reads back";
            EXPECT_EQ(UrbaCoder::archivedDataWithRootObject(again, format), written);
        }
    }
}
