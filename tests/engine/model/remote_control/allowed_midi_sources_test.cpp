// The allowed MIDI sources file: where it lives, what a save writes and a load reads back, and that a file that
// does not read is kept aside rather than overwritten.
#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/UrbaCoder.h"
#include "engine/model/remote_control/HZXAllowedMidiSourcesFile.h"
#include "engine/model/remote_control/HZXRemoteControlCoder.h"
#include "engine/model/remote_control/QRVNControlMidiEndpointInfo.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNNumber.h"
#include "foundation/model/QRVNSet.h"
#include "foundation/model/QRVNString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, the same as a file without content, so tests check existence separately where it
// matters.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The stream closes when the function returns, so the bytes are
// there for a load that follows at once. Parent folders are not created, and a failed write is not
// reported.
void write(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class AllowedMidiSourcesTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so the counter is static and gives every
    // test its own folder. XDG_DATA_HOME has to be set before this runs, because a path cannot be
    // built from a null pointer. Only the folder is made here; the file is left to the test.
    void SetUp() override {
        folder = fs::path(std::getenv("XDG_DATA_HOME")) / ("case-" + std::to_string(++counter));
        fs::create_directories(folder);
        file = folder / "enabledMidiEndpoints.plist";
    }
    void TearDown() override { fs::remove_all(folder); }

    static inline int counter = 0;
    fs::path folder;
    fs::path file;
};

TEST_F(AllowedMidiSourcesTest, theFileLivesInTheMidiFolderOfTheRemoteControlFolder) {
    const auto expected = *HZXGlobalSettings::remoteControlDirectory() / "midi" / "enabledMidiEndpoints.plist";
    EXPECT_EQ(HZXAllowedMidiSourcesFile::allowedMidiSourcesFileUrl(), expected);
    // Checked after the location was asked for: the folder has to exist by then, though this test
    // does not make it itself.
    EXPECT_TRUE(fs::is_directory(expected.parent_path()));
    EXPECT_EQ(HZXAllowedMidiSourcesFile::standard().file(), expected);
}

TEST_F(AllowedMidiSourcesTest, savedSourcesReadBackAndTheFileIsAnXmlArchiveOfRecords) {
    HZXAllowedMidiSourcesFile sources(file);
    // The ids cover a small number, one in the upper half of the signed 32-bit range and a
    // negative one; the Ü takes two bytes in UTF-8 and has to survive the XML.
    ASSERT_TRUE(sources.save({{42, "Controller"}, {1'234'567'890, "Keys Ü"}, {-7, "Odd"}}));
    const std::string text = contents(file);
    EXPECT_NE(text.find("<?xml"), std::string::npos);
    // Searching for the whole element counts the class name once for each record, so three sources
    // give three.
    EXPECT_EQ(occurrences(text, "<string>QRVNControlMidiEndpointInfo</string>"), 3u);
    EXPECT_NE(text.find("<string>endpointId</string>"), std::string::npos);
    EXPECT_NE(text.find("Keys Ü"), std::string::npos);

    // A new object does the load, so the ids can only come from the disk. The vector comparison
    // also fixes their order: they come back as they were saved.
    const auto loaded = HZXAllowedMidiSourcesFile(file).load();
    EXPECT_EQ(loaded.endpointIds, (std::vector<std::int32_t>{42, 1'234'567'890, -7}));
    EXPECT_FALSE(loaded.keptAside);
    EXPECT_TRUE(loaded.error.empty());
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(AllowedMidiSourcesTest, aFirstStartAllowsNothingAndWritesNothing) {
    const auto loaded = HZXAllowedMidiSourcesFile(file).load();
    EXPECT_TRUE(loaded.endpointIds.empty());
    EXPECT_FALSE(loaded.keptAside);
    EXPECT_TRUE(loaded.error.empty());
    // A load must not leave an empty archive behind, so the folder is checked and not just the one
    // file name.
    EXPECT_TRUE(fs::is_empty(folder));
    // No location at all: nothing to load, nothing saved.
    HZXAllowedMidiSourcesFile nowhere(std::nullopt);
    EXPECT_TRUE(nowhere.load().endpointIds.empty());
    EXPECT_FALSE(nowhere.save({{1, "x"}}));
}

TEST_F(AllowedMidiSourcesTest, anEmptySetReplacesTheFileAndReadsBackEmpty) {
    HZXAllowedMidiSourcesFile sources(file);
    ASSERT_TRUE(sources.save({{3, "Pads"}}));
    ASSERT_TRUE(sources.save({}));
    // The bare class name is searched for, without its tags, so a record left over from the first
    // save would show in whatever form it was written.
    EXPECT_EQ(occurrences(contents(file), "QRVNControlMidiEndpointInfo"), 0u);
    const auto loaded = HZXAllowedMidiSourcesFile(file).load();
    EXPECT_TRUE(loaded.endpointIds.empty());
    EXPECT_FALSE(loaded.keptAside);
}

TEST_F(AllowedMidiSourcesTest, anIdStoredTwiceIsAllowedOnceAndRecordsWithoutAProperIdAreSkipped) {
    // The save does not merge duplicates, so the archive holds three records. The load drops the
    // repeat and keeps the place of the first one: 5, 9, 5 becomes 5, 9.
    ASSERT_TRUE(HZXAllowedMidiSourcesFile(file).save({{5, "A"}, {9, "B"}, {5, "A again"}}));
    EXPECT_EQ(occurrences(contents(file), "<string>QRVNControlMidiEndpointInfo</string>"), 3u);
    EXPECT_EQ(HZXAllowedMidiSourcesFile(file).load().endpointIds, (std::vector<std::int32_t>{5, 9}));

    // This set is archived directly through the coder, past the save of the sources file, to get
    // records with missing or unusable ids into a readable archive.
    auto set = std::make_shared<QRVNSet>();
    set->add(std::make_shared<QRVNControlMidiEndpointInfo>());  // no id at all
    auto tooLarge = std::make_shared<QRVNControlMidiEndpointInfo>();
    // 1 << 40 is 1,099,511,627,776, far beyond a signed 32-bit id. Cut down to its low 32 bits it
    // would become 0 and pass for a real id, so the load has to check the range before it
    // converts.
    tooLarge->setValueForKey("endpointId", QRVNNumber::integer(std::int64_t(1) << 40));
    set->add(tooLarge);
    auto fractional = std::make_shared<QRVNControlMidiEndpointInfo>();
    // Truncation would turn 2.5 into the id 2, so a number with a fraction has to be refused and
    // not rounded.
    fractional->setValueForKey("endpointId", QRVNNumber::real(2.5));
    set->add(fractional);
    set->add(QRVNControlMidiEndpointInfo::infoWithNameAndId("Kept", 11));
    ASSERT_TRUE(HZXRemoteControlCoder::saveObject(set, file));
    const auto loaded = HZXAllowedMidiSourcesFile(file).load();
    // Only the good record comes back. Bad records are skipped one by one and do not make the file
    // unreadable, so it is not moved aside.
    EXPECT_EQ(loaded.endpointIds, std::vector<std::int32_t>{11});
    EXPECT_FALSE(loaded.keptAside);
}

// Archives a settings file must not be: each is kept aside whole, and the next save writes a fresh file.
TEST_F(AllowedMidiSourcesTest, aFileThatDoesNotReadIsKeptAsideAndTheNextSaveWritesAFreshOne) {
    auto archiveOf = [](const QRVNObjectRef& root) {
        const auto data = UrbaCoder::archivedDataWithRootObject(root);
        return std::string(data.begin(), data.end());
    };
    auto dictionary = QRVNDictionary::make();
    dictionary->setObject("a", QRVNString::make("b"));
    // A readable archive with one record is the starting point for the damaged ones below, so each
    // of them differs from a good file in one respect.
    const std::string validSet = archiveOf([] {
        auto set = std::make_shared<QRVNSet>();
        set->add(QRVNControlMidiEndpointInfo::infoWithNameAndId("Controller", 42));
        return set;
    }());
    std::string otherRecord = validSet;
    // If the archive did not contain this text, find would give npos and replace would throw. A
    // change of the format therefore fails the test instead of leaving a valid archive in the
    // case.
    otherRecord.replace(otherRecord.find("<string>QRVNControlMidiEndpointInfo</string>"),
                        std::string("<string>QRVNControlMidiEndpointInfo</string>").size(), "<string>QRVNControlAddress</string>");
    std::string otherClass = validSet;
    otherClass.replace(otherClass.find("<string>NSMutableSet</string>"), std::string("<string>NSMutableSet</string>").size(),
                       "<string>Patch</string>");
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The order does not matter to the load, but the position of a case decides the number in the
    // name its file is kept under.
    const std::vector<Case> cases = {
        {"an empty file", ""},
        {"no property list", "MIDI sources, honestly"},
        {"a cut-off archive", validSet.substr(0, validSet.size() / 2)},
        {"a root that is no set", archiveOf(dictionary)},
        {"a record of another model class", otherRecord},
        {"a class no settings file holds", otherClass},
    };
    int number = 0;
    // The folder is not emptied between cases, so each file kept aside takes the next free name:
    // the first has no number, the second gets ".2" and the sixth ".6". This also shows that an
    // earlier kept file is not replaced by a later one.
    for (const Case& c : cases) {
        write(file, c.bytes);
        HZXAllowedMidiSourcesFile sources(file);
        const auto loaded = sources.load();
        const fs::path expected =
            folder / (++number == 1 ? std::string("enabledMidiEndpoints.unreadable.plist")
                                    : "enabledMidiEndpoints.unreadable." + std::to_string(number) + ".plist");
        EXPECT_TRUE(loaded.endpointIds.empty()) << c.what;
        EXPECT_EQ(loaded.keptAside, expected) << c.what;
        EXPECT_FALSE(loaded.error.empty()) << c.what;
        EXPECT_EQ(contents(expected), c.bytes) << c.what;
        // The file was moved and not copied, which leaves its old name free for the save.
        EXPECT_FALSE(fs::exists(file)) << c.what;
        // The object whose load failed does this save: once the bad file is out of the way, it may
        // write again. The valid file it leaves is overwritten at the start of the next case.
        ASSERT_TRUE(sources.save({{42, "Controller"}})) << c.what;
        EXPECT_EQ(HZXAllowedMidiSourcesFile(file).load().endpointIds, std::vector<std::int32_t>{42}) << c.what;
    }
}

TEST_F(AllowedMidiSourcesTest, aFileThatCanBeNeitherReadNorMovedAsideIsNeverOverwritten) {
    // Every name beside it taken: the file stays where it is, and nothing is saved over it in this run.
    write(folder / "enabledMidiEndpoints.unreadable.plist", "taken");
    // With the name without a number, this takes 1000 names, and the load has to give up after
    // them instead of searching on.
    for (int number = 2; number <= 1000; ++number) {
        write(folder / ("enabledMidiEndpoints.unreadable." + std::to_string(number) + ".plist"), "taken");
    }
    write(file, "not an archive");
    HZXAllowedMidiSourcesFile sources(file);
    const auto loaded = sources.load();
    EXPECT_TRUE(loaded.endpointIds.empty());
    EXPECT_FALSE(loaded.keptAside);
    EXPECT_FALSE(loaded.error.empty());
    // The refusal protects the only copy of the unread file. The save goes through the same object
    // as the failed load, and the bytes are compared afterwards.
    EXPECT_FALSE(sources.save({{42, "Controller"}}));
    EXPECT_EQ(contents(file), "not an archive");
}

TEST_F(AllowedMidiSourcesTest, aWriteThatCannotHappenIsReported) {
    // A file where the folder should be, and a folder where the file should be.
    write(folder / "blocker", "x");
    // The parent of this path is a regular file, so the folder for the sources file can neither
    // exist nor be made.
    EXPECT_FALSE(HZXAllowedMidiSourcesFile(folder / "blocker" / "enabledMidiEndpoints.plist").save({{2, "New"}}));
    fs::create_directory(file);
    EXPECT_FALSE(HZXAllowedMidiSourcesFile(file).save({{2, "New"}}));
    // The failed save must leave the folder standing and not clear it away to make room for the
    // file.
    EXPECT_TRUE(fs::is_directory(file));
}

} // namespace
