// Patch data folders, previews and packages: folder layout below the application files folder, preview
// scaling and formats, unique package names, package contents and reading packages back.

#include "ArchiveTestSupport.h"

#include "engine/model/HZXGlobalSettings.h"
#include "engine/model/HZXModelFiles.h"
#include "engine/model/Patch.h"
#include "engine/model/PresetPack.h"
#include "foundation/extensions/QRVNStringExtensions.h"

#include <QGuiApplication>
#include <QImageReader>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace model_test;
namespace fs = std::filesystem;

namespace {
// Stands in for the user's data folder. Set in main before the first test, as the application
// files are expected below it.
fs::path gDataHome;

// Gives each test its own export folder and a known preview location. That location is global and
// one test changes it, so SetUp puts "mainOut" and "jpg" back before the next test relies on them.
class PatchPackage : public ::testing::Test {
protected:
    void SetUp() override
    {
        HZXGlobalSettings::setPatchPreviewLocation(std::make_shared<HZXRelativeFile>("mainOut", "jpg"));
        exportFolder = makeTempDir("export");
    }
    void TearDown() override { fs::remove_all(exportFolder); }
    fs::path exportFolder;
};

// One opaque colour is enough, since the tests look at size and format and not at pixels.
QImage solid(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 90));
    return image;
}
} // namespace

TEST_F(PatchPackage, applicationFilesFolderSitsInTheApplicationDataLocation)
{
    const auto folder = HZXGlobalSettings::applicationFilesDirectory();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->filename(), "com.Quorvane.Vexel");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the folder must lie below the temporary data folder and not in the user's own.
    EXPECT_EQ(folder->string().rfind(gDataHome.string(), 0), 0u) << *folder;
    const auto data = HZXGlobalSettings::patchDataDirectory();
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, *folder / "patchData");
    EXPECT_TRUE(fs::is_directory(*data));
    // Takes the folder away behind the settings' back; a path remembered from the first call
    // without a new check would then name a folder that is gone.
    fs::remove_all(*data);
    EXPECT_TRUE(HZXGlobalSettings::patchDataDirectory()) << "a sub-folder that went away is made again";
    EXPECT_EQ(*HZXGlobalSettings::remoteControlDirectory(), *folder / "remoteControl");
}

// Asking for the path must have no effect on disk. The name comes from the preview location,
// "mainOut" plus "jpg", and reading a preview that does not exist gives a null image.
TEST_F(PatchPackage, previewFileIsNamedEvenWithoutADataFolder)
{
    auto patch = Patch::make();
    const auto file = patch->previewFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, *HZXGlobalSettings::patchDataDirectory() / patch->uuid() / "previews" / "mainOut.jpg");
    EXPECT_FALSE(fs::exists(*HZXGlobalSettings::patchDataDirectory() / patch->uuid()));
    EXPECT_TRUE(patch->preview().isNull());
}

// The uuid becomes a folder name below patchData, and a record may hold whatever text was written
// there. A value that is not a single plain name gives no folder, so it cannot lead to a path
// elsewhere.
TEST_F(PatchPackage, uuidThatIsNotAPlainNameHasNoDataFolder)
{
    const auto outside = makeTempDir("outside");
    writeFile(outside / "keep", "x");
    // ".." would name the parent of patchData, "." and the empty string patchData itself, and the
    // last two contain separators.
    for (const std::string& uuid : std::vector<std::string>{"..", ".", "", "../../" + outside.filename().string(), "a/b"}) {
        SCOPED_TRACE(uuid);
        auto patch = Patch::make();
        patch->setUuid(uuid);
        EXPECT_FALSE(patch->patchDirectory());
        EXPECT_FALSE(patch->previewFile());
        // Must do nothing here. Taken as a path, "." would delete the data of every patch; the
        // checks after the loop look for the folders that would have gone.
        patch->deletePatchDirectory();
        EXPECT_FALSE(patch->setPreview(solid(8, 8)));
    }
    EXPECT_TRUE(fs::exists(outside / "keep"));
    EXPECT_TRUE(fs::is_directory(*HZXGlobalSettings::patchDataDirectory()));
    fs::remove_all(outside);
}

// The scale is the smaller of 640/w and 480/h, so the shape is kept. For 1280 by 720 that is the
// smaller of 0.5 and 0.67, giving 640 by 360; for 100 by 100 it is 4.8, giving 480 by 480, so
// small images are enlarged too. For 4000 by 1000 it is 0.16, giving 640 by 160.
TEST_F(PatchPackage, previewIsScaledToFit640By480)
{
    struct Case { int w, h, expectW, expectH; };
    const Case cases[] = {{1280, 720, 640, 360}, {320, 480, 320, 480}, {100, 100, 480, 480}, {4000, 1000, 640, 160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(Patch::previewSizeForImageSize(QSize(c.w, c.h)), QSize(c.expectW, c.expectH));
        auto patch = Patch::make();
        ASSERT_TRUE(patch->setPreview(solid(c.w, c.h)));
        // Reads the picture back from disk, so the saved file and not just the computed size is
        // checked.
        const QImage stored = patch->preview();
        EXPECT_EQ(stored.size(), QSize(c.expectW, c.expectH));
        patch->deletePatchDirectory();
        // patchDirectory still gives the path after the delete, as it does not need the folder to
        // exist.
        EXPECT_FALSE(fs::exists(*patch->patchDirectory() / "previews"));
    }
}

TEST_F(PatchPackage, previewLocationChoosesTheImageFormat)
{
    auto patch = Patch::make();
    HZXGlobalSettings::setPatchPreviewLocation(std::make_shared<HZXRelativeFile>("mainOut", "png"));
    ASSERT_TRUE(patch->setPreview(solid(64, 48)));
    const auto file = *patch->previewsDirectory() / "mainOut.png";
    ASSERT_TRUE(fs::exists(file));
    // The reader checks the content too, so a JPEG saved under the png name would not pass.
    EXPECT_EQ(QImageReader(QString::fromStdString(file.string())).format(), "png");
    HZXGlobalSettings::setPatchPreviewLocation(std::make_shared<HZXRelativeFile>("mainOut", "tiff"));
    EXPECT_FALSE(patch->setPreview(solid(64, 48))) << "another extension saves nothing";
    patch->deletePatchDirectory();
}

// Slash and colon are dropped, as neither can be relied on in a file name, and a taken name counts
// on from 2. The same patch is written three times, so uniqueness depends on what is in the folder
// and not on the patch.
TEST_F(PatchPackage, exportNamesAreSafeAndUnique)
{
    auto patch = Patch::make();
    patch->setName("A/B:C");
    const char* expected[] = {"ABC.vexelPatch", "ABC 2.vexelPatch", "ABC 3.vexelPatch"};
    for (const char* name : expected) {
        const auto package = patch->writePatchToDirectory(exportFolder);
        ASSERT_TRUE(package);
        EXPECT_EQ(package->filename(), name);
        EXPECT_TRUE(fs::is_regular_file(*package / "patch.plist"));
    }
    // Without a name the package takes the friendly name of the patch.
    auto unnamed = Patch::make();
    EXPECT_EQ(unnamed->writePatchToDirectory(exportFolder)->filename(), "Unnamed Patch.vexelPatch");
}

TEST_F(PatchPackage, packageHoldsTheDataFolderOnlyWhenThePatchHasOne)
{
    auto plain = Patch::make();
    plain->setName("plain");
    // This patch has had no preview saved, so there is no data folder to take along, and the
    // package must not contain an empty one.
    const auto bare = plain->writePatchToDirectory(exportFolder);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(fs::exists(*bare / "patchData"));

    auto pictured = Patch::make();
    pictured->setName("pictured");
    ASSERT_TRUE(pictured->setPreview(solid(1280, 720)));
    const auto full = pictured->writePatchToDirectory(exportFolder);
    ASSERT_TRUE(full);
    EXPECT_TRUE(fs::is_regular_file(*full / "patchData" / "previews" / "mainOut.jpg"));

    QRVNError error;
    // The patch read back has the uuid of the original and therefore the same data folder; the
    // single delete at the end clears up for both.
    auto back = Patch::patchFromPackage(*full, &error);
    ASSERT_TRUE(back) << error.localizedDescription;
    EXPECT_EQ(back->uuid(), pictured->uuid());
    EXPECT_EQ(back->name().value_or(""), "pictured");
    pictured->deletePatchDirectory();
}

TEST_F(PatchPackage, readingAPackageRefusesMissingArchivesAndOtherRoots)
{
    QRVNError error;
    // A folder with the right extension but no patch.plist: the result is null and the error
    // carries a text to show.
    fs::create_directories(exportFolder / "empty.vexelPatch");
    EXPECT_EQ(Patch::patchFromPackage(exportFolder / "empty.vexelPatch", &error), nullptr);
    EXPECT_FALSE(error.localizedDescription.empty());

    fs::create_directories(exportFolder / "pack.vexelPatch");
    // This archive is well formed and decodes, but its root is a PresetPack. The error names the
    // class found, which separates this case from a damaged file.
    auto pack = PresetPack::make();
    ASSERT_TRUE(UrbaCoder::archiveRootObjectToFile(pack, exportFolder / "pack.vexelPatch" / "patch.plist"));
    EXPECT_EQ(Patch::patchFromPackage(exportFolder / "pack.vexelPatch", &error), nullptr);
    EXPECT_NE(error.localizedDescription.find("PresetPack, not a Patch"), std::string::npos);
}

// A package from another machine may hold a FIFO, a device or a link where its archive or preview should be.
// Opening a FIFO for reading waits for a writer that never comes (on the main thread, for good); every such
// file is refused before it is opened.
TEST_F(PatchPackage, archivesAndPreviewsThatAreNotRegularFilesAreRefusedWithoutBlocking)
{
    auto patch = Patch::make();
    // A valid archive, so when a link to it is refused, the reason is the link and not the
    // content.
    ASSERT_TRUE(UrbaCoder::archiveRootObjectToFile(patch, exportFolder / "real.plist"));
    // Each case puts one kind of entry at the archive's path and names the words the error must
    // contain; links get a wording of their own, even when they lead to a good file.
    struct Case { const char* what; std::function<void(const fs::path&)> make; const char* mentions; };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }, "is not a file"},
        {"a link to an archive", [&](const fs::path& at) { fs::create_symlink(exportFolder / "real.plist", at); }, "is a link"},
        {"a link to a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, "is a link"},
        {"a folder", [](const fs::path& at) { fs::create_directories(at); }, "is not a file"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives each case a fresh package folder, since creating a FIFO or link fails
        // where an entry already exists.
        const fs::path package = exportFolder / ("hostile" + std::to_string(n++) + ".vexelPatch");
        fs::create_directories(package);
        c.make(package / "patch.plist");
        QRVNError error;
        EXPECT_EQ(Patch::patchFromPackage(package, &error), nullptr);
        EXPECT_NE(error.localizedDescription.find(c.mentions), std::string::npos) << error.localizedDescription;
    }

    // Saves a real preview and reads it first, so that the null images below come from the
    // replaced file and not from a missing one.
    ASSERT_TRUE(patch->setPreview(solid(64, 48)));
    const auto preview = *patch->previewFile();
    ASSERT_FALSE(patch->preview().isNull());
    // The path has to be free before mkfifo can use it. The later remove does the same for the
    // link, and removing a link leaves its target alone.
    fs::remove(preview);
    ASSERT_EQ(::mkfifo(preview.c_str(), 0644), 0);
    EXPECT_TRUE(patch->preview().isNull()) << "a FIFO in place of the preview reads as no preview, without waiting";
    fs::remove(preview);
    // /dev/zero has no end, so a reader that followed the link and read to the end would not
    // return.
    fs::create_symlink("/dev/zero", preview);
    EXPECT_TRUE(patch->preview().isNull());
    patch->deletePatchDirectory();
}

// A package is a folder, so a plain file of that name blocks it. The write must fail with one
// report and leave the file as it was, not replace it.
TEST_F(PatchPackage, fileInTheWayOfAPackageIsReportedAndNothingIsWritten)
{
    std::vector<QRVNError> presented;
    // The presenter is global and refers to the local vector, so it is cleared again at the end of
    // the test; a later error would otherwise write to a vector that no longer exists.
    HZXModelFiles::setErrorPresenter([&](const QRVNError& e) { presented.push_back(e); });
    writeFile(exportFolder / "blocked.vexelPatch", "not a folder");
    auto patch = Patch::make();
    EXPECT_FALSE(patch->writePatchToPackage(exportFolder / "blocked.vexelPatch"));
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].code, 101);
    EXPECT_EQ(presented[0].localizedDescription,
              "Could not create a necessary folder - found a file instead (" + (exportFolder / "blocked.vexelPatch").string() + ").");
    EXPECT_EQ(readFile(exportFolder / "blocked.vexelPatch"), "not a folder");
    HZXModelFiles::setErrorPresenter({});
}

TEST_F(PatchPackage, dataFolderCopiesToANewUuidAndReplacesTheOldCopy)
{
    auto source = Patch::make();
    ASSERT_TRUE(source->setPreview(solid(64, 64)));
    auto duplicate = source->copyAs<Patch>();
    // A copy keeps its source's uuid and with it the same data folder, so the new id has to come
    // first, or the folder would be copied onto itself.
    duplicate->setUuid(HZXModelObject::generateNewID());
    // Leaves something in the target that the source does not have, to tell replacing from
    // merging.
    fs::create_directories(*duplicate->patchDirectory() / "stale");
    source->copyPatchDirectoryToModelObject(duplicate);
    EXPECT_TRUE(fs::is_regular_file(*duplicate->previewFile()));
    EXPECT_FALSE(fs::exists(*duplicate->patchDirectory() / "stale")) << "the target folder is replaced, not merged";
    // 64 by 64 is scaled by 7.5, the smaller of 10 and 7.5, when the preview is saved.
    EXPECT_EQ(duplicate->preview().size(), QSize(480, 480));
    source->deletePatchDirectory();
    duplicate->deletePatchDirectory();
}

TEST(ModelFiles, namesAreMadeSafeAndIncremented)
{
    EXPECT_EQ(HZXModelFiles::filenameSafe("a/b:c"), "abc");
    // When nothing is left after dropping the separators, "file" takes the place of an empty name.
    EXPECT_EQ(HZXModelFiles::filenameSafe("/"), "file");
    // 255 bytes is the usual limit for one file name on Linux file systems.
    EXPECT_EQ(HZXModelFiles::filenameSafe(std::string(300, 'x')).size(), 255u);
    struct Case { const char* from; const char* to; };
    // A run of digits that follows a space or is the whole name counts up by one; other names get
    // " 2". "-1" and "1.5" are not plain digits, so they are kept as part of the name. The two
    // long numbers do not fit a signed 64-bit integer, and the increment must still be exact.
    const Case cases[] = {{"Patch", "Patch 2"}, {"Patch 2", "Patch 3"}, {"Take 09", "Take 10"}, {"7", "8"},
                          {"Patch -1", "Patch -1 2"}, {"Mix 1.5", "Mix 1.5 2"},
                          // Past 18 digits the package names counted like any other name before; now one rule.
                          {"Take 9999999999999999999", "Take 10000000000000000000"},
                          {"Take 1234567890123456789012", "Take 1234567890123456789013"}};
    for (const auto& c : cases) {
        EXPECT_EQ(HZXModelFiles::incrementedName(c.from), c.to) << c.from;
        // Two functions share the rule, one for std::string and one for QString, and must agree on
        // each case.
        EXPECT_EQ(QRVNStringExtensions::incrementedName(QString::fromUtf8(c.from)).toStdString(), c.to) << c.from;
    }
    // The callback answers 0 for a name in use and 1 for a free one. From "Patch" the search tries
    // "Patch", "Patch 2" and "Patch 3"; from "Patch 2" it goes straight on to "Patch 3".
    const auto taken = [](const std::string& n) { return n == "Patch" || n == "Patch 2" ? 0 : 1; };
    EXPECT_EQ(HZXModelFiles::uniqueIncrementedName("Patch", taken).value_or(""), "Patch 3");
    EXPECT_EQ(HZXModelFiles::uniqueIncrementedName("Patch 2", taken).value_or(""), "Patch 3");
    // An answer of 2 ends the search without a name, which is how a caller can stop it when the
    // check itself fails.
    EXPECT_FALSE(HZXModelFiles::uniqueIncrementedName("Patch", [](const std::string&) { return 2; }));
}

int main(int argc, char** argv)
{
    // The data folder goes into the environment before the application object exists and before
    // any path is asked for, so nothing is looked up in the user's own folder.
    gDataHome = makeTempDir("xdg-data");
    ::setenv("XDG_DATA_HOME", gDataHome.c_str(), 1);
    QGuiApplication app(argc, argv);
    HZXGlobalSettings::setAppName("Vexel");
    // The package tests expect this extension in the names they compare, and the app name is set
    // ahead of the tests as well, as both are global.
    HZXGlobalSettings::setPatchExtension("vexelPatch");
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // The result is kept in rc so that the temporary folder can be removed between the last test
    // and the return.
    fs::remove_all(gDataHome);
    return rc;
}
