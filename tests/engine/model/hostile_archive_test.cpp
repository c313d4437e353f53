// Archives from other machines: malformed, truncated, wrongly typed or hostile files give a clear error (or
// nothing) and never crash, hang or half-load; writes are atomic; a written patch is a standard property list.

#include "ArchiveTestSupport.h"

#include "engine/model/HZXAtomicFile.h"
#include "engine/model/Patch.h"
#include "engine/model/PortIn.h"
#include "engine/model/PresetPack.h"
#include "engine/model/UrbaPlistWriter.h"

#include "foundation/model/QRVNArray.h"

#include <gtest/gtest.h>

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

TEST(HostileArchive, deeplyNestedBinaryPropertyListIsRefusedWithoutCrashing)
{
    // Build a binary plist nested 200000 arrays deep through libplist's own writer.
    auto root = QRVNArray::make();
    auto current = root;
    for (int i = 0; i < 2000; ++i) {
        auto next = QRVNArray::make();
        current->append(next);
        current = next;
    }
    const auto bin = UrbaPlistWriter::binary(root);
    ASSERT_TRUE(bin);
    QRVNError error;
    EXPECT_EQ(UrbaCoder::unarchiveObjectOfClassWithData(*bin, "Patch", &error), nullptr);
    EXPECT_NE(error.localizedDescription.find("nested too deeply"), std::string::npos) << error.localizedDescription;
    UrbaCoder::breakReferenceCycles(root);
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
