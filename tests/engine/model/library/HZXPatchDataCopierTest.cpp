/*
 * Checks on a real temporary folder how a package's data folder is copied to a new place. The
 * fixture builds a package with one nested file and one hidden file, a folder outside it, and a
 * destination path; a test then adds links or old content, runs copyFolder on a fresh copier and
 * looks at the disk. The result of copyFolder tells failure from success, while copiedAnything
 * tells whether that success produced a folder, so a missing or linked source succeeds and copies
 * nothing.
 */
#include "engine/model/library/HZXPatchDataCopier.h"
#include "tests/platform/kvstore/KVTestSupport.h"

#include <filesystem>

using namespace kvtest;
namespace fs = std::filesystem;

namespace {

QString q(const fs::path& path) { return QString::fromStdString(path.string()); }

class HZXPatchDataCopierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    package = dir.path() / "Imported.vexelPatch";
    source = package / "patchData";
    fs::create_directories(source / "previews");
    writeFile((source / "previews" / "mainOut.jpg").string(), "jpeg bytes");
    writeFile((source / ".hidden").string(), "hidden");
    // Things outside the package that a hostile package points at.
    fs::create_directories(dir.path() / "outside");
    writeFile((dir.path() / "outside" / "secret.txt").string(), "user's secret");
    // Just a path at this point: neither NEW-UUID nor its parent exists, so the copier has to
    // create both. Tests of an existing destination create it themselves.
    destination = dir.path() / "patchData" / "NEW-UUID";
  }

  TempDir dir;
  fs::path package, source, destination;
};

TEST_F(HZXPatchDataCopierTest, copiesFilesAndFoldersIncludingHiddenOnes) {
  HZXPatchDataCopier copier;
  ASSERT_TRUE(copier.copyFolder(q(source), q(destination))) << copier.error().toStdString();
  EXPECT_TRUE(copier.copiedAnything());
  EXPECT_EQ(readFile((destination / "previews" / "mainOut.jpg").string()), "jpeg bytes");
  EXPECT_EQ(readFile((destination / ".hidden").string()), "hidden");
  // No staging folder is left behind.
  for (const auto& entry : fs::directory_iterator(destination.parent_path())) {
    EXPECT_EQ(entry.path().filename(), "NEW-UUID");
  }
}

TEST_F(HZXPatchDataCopierTest, neverFollowsSymbolicLinksOutOfThePackage) {
  fs::create_symlink(dir.path() / "outside" / "secret.txt", source / "previews" / "link-to-file.jpg");
  fs::create_directory_symlink(dir.path() / "outside", source / "link-to-folder");
  // The target is resolved from the link's own folder: two steps up from
  // Imported.vexelPatch/patchData is the temporary folder, so this link reaches the outside file
  // too.
  fs::create_symlink("../../outside/secret.txt", source / "relative-link");
  HZXPatchDataCopier copier;
  ASSERT_TRUE(copier.copyFolder(q(source), q(destination)));
  // The folder link counts once, whatever it holds, which with the two file links makes three.
  EXPECT_EQ(copier.skippedEntries(), 3);
  EXPECT_TRUE(fs::exists(destination / "previews" / "mainOut.jpg"));
  // symlink_status looks at the entry itself. A plain exists would follow the link, and a copied
  // link whose target is not found would pass for an absent one.
  EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "previews" / "link-to-file.jpg")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "link-to-folder")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "relative-link")));
}

TEST_F(HZXPatchDataCopierTest, dataFolderThatIsALinkCopiesNothing) {
  fs::remove_all(source);
  fs::create_directory_symlink(dir.path() / "outside", source);
  HZXPatchDataCopier copier;
  EXPECT_TRUE(copier.copyFolder(q(source), q(destination)));
  EXPECT_FALSE(copier.copiedAnything());
  EXPECT_FALSE(fs::exists(destination));
}

TEST_F(HZXPatchDataCopierTest, missingSourceCopiesNothingAndLeavesTheDestination) {
  fs::create_directories(destination);
  writeFile((destination / "kept").string(), "old");
  HZXPatchDataCopier copier;
  EXPECT_TRUE(copier.copyFolder(q(package / "absent"), q(destination)));
  EXPECT_FALSE(copier.copiedAnything());
  EXPECT_EQ(readFile((destination / "kept").string()), "old");
}

TEST_F(HZXPatchDataCopierTest, existingDestinationIsReplacedAsAWhole) {
  fs::create_directories(destination / "previews");
  writeFile((destination / "stale").string(), "old");
  writeFile((destination / "previews" / "mainOut.jpg").string(), "old preview");
  HZXPatchDataCopier copier;
  ASSERT_TRUE(copier.copyFolder(q(source), q(destination)));
  EXPECT_FALSE(fs::exists(destination / "stale"));
  EXPECT_EQ(readFile((destination / "previews" / "mainOut.jpg").string()), "jpeg bytes");
}

}  // namespace
