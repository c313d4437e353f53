// The one copier of files and folders: atomic, and safe for items from outside (links and special files are
// never followed or opened).

#include "foundation/extensions/QRVNFileManager.h"
#include "foundation/extensions/QRVNItemCopier.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Builds a real package tree in a temporary folder, copies it, and inspects the files that result.
// The tests cover ordinary files, links, pipes, a missing source and a destination that already
// exists, first through the copier itself and in one test through the file manager's copy
// function. A copy that finds nothing it may copy still returns true, so the tests also ask
// whether anything was copied and how many entries were skipped.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// The temporary stream is closed at the end of the statement, so the contents are written out
// before a copier reads them. An existing file is overwritten.
void writeFile(const std::string& path, const std::string& contents) { std::ofstream(path, std::ios::binary) << contents; }

// Owns the folder of one test; the Qt object removes it with its contents when it is destroyed.
class TempDir {
 public:
  const fs::path& path() const { return path_; }

 private:
  // Must be declared before path_, which is initialised from it. The X characters are replaced to
  // give each test a folder of its own.
  QTemporaryDir dir_{QString::fromLocal8Bit(std::getenv("VEXEL_TEST_TMP") ? std::getenv("VEXEL_TEST_TMP") : "/tmp") +
                     QStringLiteral("/copier-XXXXXX")};
  fs::path path_{dir_.path().toStdString()};
};

QString q(const fs::path& path) { return QString::fromStdString(path.string()); }

class QRVNItemCopierTest : public ::testing::Test {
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
    destination = dir.path() / "patchData" / "NEW-UUID";
    // Only the parent is created. The destination itself is absent at first, so tests can tell
    // whether a copy made it.
    fs::create_directories(destination.parent_path());
  }

  TempDir dir;
  fs::path package, source, destination;
};

TEST_F(QRVNItemCopierTest, copiesFilesAndFoldersIncludingHiddenOnes) {
  QRVNItemCopier copier;
  ASSERT_TRUE(copier.copyItem(q(source), q(destination))) << copier.error().toStdString();
  EXPECT_TRUE(copier.copiedAnything());
  EXPECT_EQ(readFile((destination / "previews" / "mainOut.jpg").string()), "jpeg bytes");
  EXPECT_EQ(readFile((destination / ".hidden").string()), "hidden");
  // No staging folder is left behind.
  for (const auto& entry : fs::directory_iterator(destination.parent_path())) {
    EXPECT_EQ(entry.path().filename(), "NEW-UUID");
  }
}

TEST_F(QRVNItemCopierTest, neverFollowsSymbolicLinksOutOfThePackage) {
  fs::create_symlink(dir.path() / "outside" / "secret.txt", source / "previews" / "link-to-file.jpg");
  fs::create_directory_symlink(dir.path() / "outside", source / "link-to-folder");
  // Resolved from the folder holding the link: two steps up from patchData is the temporary
  // folder, so this reaches the same outside file as the first link.
  fs::create_symlink("../../outside/secret.txt", source / "relative-link");
  QRVNItemCopier copier;
  ASSERT_TRUE(copier.copyItem(q(source), q(destination)));
  // The linked folder counts as one skipped entry; what lies inside it is not visited.
  EXPECT_EQ(copier.skippedEntries(), 3);
  EXPECT_TRUE(fs::exists(destination / "previews" / "mainOut.jpg"));
  // Asks about the entry itself. A plain exists would follow a copied link and report it as absent
  // if its target could not be found.
  EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "previews" / "link-to-file.jpg")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "link-to-folder")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "relative-link")));
}

TEST_F(QRVNItemCopierTest, dataFolderThatIsALinkCopiesNothing) {
  // The real folder has to go first, because a link cannot be created over an existing path.
  fs::remove_all(source);
  fs::create_directory_symlink(dir.path() / "outside", source);
  QRVNItemCopier copier;
  EXPECT_TRUE(copier.copyItem(q(source), q(destination)));
  EXPECT_FALSE(copier.copiedAnything());
  EXPECT_FALSE(fs::exists(destination));
}

TEST_F(QRVNItemCopierTest, missingSourceCopiesNothingAndLeavesTheDestination) {
  fs::create_directories(destination);
  writeFile((destination / "kept").string(), "old");
  QRVNItemCopier copier;
  // A missing source counts as success with nothing copied, and the old destination must not be
  // cleared for it.
  EXPECT_TRUE(copier.copyItem(q(package / "absent"), q(destination)));
  EXPECT_FALSE(copier.copiedAnything());
  EXPECT_EQ(readFile((destination / "kept").string()), "old");
}

TEST_F(QRVNItemCopierTest, existingDestinationIsReplacedAsAWhole) {
  fs::create_directories(destination / "previews");
  writeFile((destination / "stale").string(), "old");
  writeFile((destination / "previews" / "mainOut.jpg").string(), "old preview");
  QRVNItemCopier copier;
  ASSERT_TRUE(copier.copyItem(q(source), q(destination)));
  // The source has no such file, so a merge into the old folder would leave it behind.
  EXPECT_FALSE(fs::exists(destination / "stale"));
  EXPECT_EQ(readFile((destination / "previews" / "mainOut.jpg").string()), "jpeg bytes");
}

// Before, the atomic copy handled files only ("Invalid argument" for a folder), though patch data folders are copied
// with it; files and folders now go through the same copier.
TEST_F(QRVNItemCopierTest, atomicCopyOfTheFileManagerCopiesFilesAndFolders) {
  ASSERT_TRUE(QRVNFileManager::copyFile(q(source), q(destination)));
  EXPECT_EQ(readFile((destination / "previews" / "mainOut.jpg").string()), "jpeg bytes");
  const fs::path file = dir.path() / "copy.jpg";
  writeFile(file.string(), "old");
  ASSERT_TRUE(QRVNFileManager::copyFile(q(source / "previews" / "mainOut.jpg"), q(file)));
  EXPECT_EQ(readFile(file.string()), "jpeg bytes");
  // Unlike copyItem, this function reports a missing source as failure, and the existing target
  // keeps its contents.
  EXPECT_FALSE(QRVNFileManager::copyFile(q(dir.path() / "absent"), q(file)));
  EXPECT_EQ(readFile(file.string()), "jpeg bytes");
}

TEST_F(QRVNItemCopierTest, specialFilesAreSkippedWithoutWaiting) {
  // Opening a pipe for reading normally blocks until a writer appears, so the copier has to check
  // the type before opening; otherwise this test would hang.
  ASSERT_EQ(::mkfifo((source / "previews" / "pipe.jpg").c_str(), 0644), 0);
  QRVNItemCopier copier;
  ASSERT_TRUE(copier.copyItem(q(source), q(destination)));
  EXPECT_EQ(copier.skippedEntries(), 1);
  EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "previews" / "pipe.jpg")));
  // The same rule holds when the pipe is the item itself. Reusing the copier also shows that the
  // result is per call: the folder copy before did copy something.
  EXPECT_TRUE(copier.copyItem(q(source / "previews" / "pipe.jpg"), q(dir.path() / "copy")));
  EXPECT_FALSE(copier.copiedAnything());
}

}  // namespace
