// Unpacking archives from outside: what stays inside the folder, and what refuses the archive.
#include "foundation/extensions/QRVNZipExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// One entry to be packed. The name goes into the archive unchecked, so a test can store "../"
// steps or absolute names; a name ending in a slash with no content stands for a folder.
struct Entry {
    std::string name;
    std::string content;
    // This is the whole Unix mode in octal, file type bits included: 0100644 is a regular file,
    // 040755 a folder, 0120777 a symbolic link and 010644 a FIFO.
    unsigned mode = 0100644;  // a regular file made on Unix
};

// Writes an archive with exactly the entries given, names and modes as they stand.
bool writeArchive(const QString& path, const std::vector<Entry>& entries) {
    // The encoded name is a temporary that lives until the end of this statement, which is long
    // enough for the call to read its pointer.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        // Zip keeps the Unix mode in the upper 16 bits of the external attributes: 0100644 is
        // 0x81A4 and becomes 0x81A40000.
        info.external_fa = uLong(entry.mode) << 16;
        // The shift binds before the or, so 3 << 8 | 20 is 788: high byte 3 marks a Unix host,
        // which makes readers take the attributes as a Unix mode. The negative window bits ask for
        // raw deflate data without a zlib header, as zip requires.
        if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0,
                                    -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8 | 20, 0, 0) != ZIP_OK)
            return false;
        // Empty content skips the write but the entry still exists with zero bytes, which the
        // folder and FIFO entries rely on.
        if (!entry.content.empty() && zipWriteInFileInZip(zip, entry.content.data(), unsigned(entry.content.size())) != ZIP_OK)
            return false;
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, so its result counts too. With no entries at all it
    // still leaves a file, as the "no entries" case needs.
    return zipClose(zip, nullptr) == ZIP_OK;
}

// Gives the paths of everything below the folder, relative to it and with subfolders listed as
// entries of their own.
QStringList filesBelow(const QString& folder) {
    QStringList found;
    // Hidden and System bring in dot files, FIFOs and broken links, which a plain listing would
    // pass over. Links to folders are listed but not entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) found << QDir(folder).relativeFilePath(it.next());
    // The iterator follows the order of the file system; sorting lets tests compare against a
    // fixed list.
    found.sort();
    return found;
}

// The archive and the target are neighbours in one temporary folder, so an entry that climbs one
// step out of "out" lands where a listing of the work folder shows it.
class ZipExtractor : public ::testing::Test {
protected:
    QString archive() const { return work.filePath(QStringLiteral("in.zip")); }
    QString target() const { return work.filePath(QStringLiteral("out")); }
    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("out")));
    }
    QTemporaryDir work;
};

// Only the top folder has an entry of its own. The extractor has to create patchData and previews
// from the path of the image.
TEST_F(ZipExtractor, unpacksAnExportedPackageAsItWasPacked) {
    ASSERT_TRUE(writeArchive(archive(), {{"A.vexelPatch/", "", 040755},
                                         {"A.vexelPatch/patch.plist", "<plist/>"},
                                         {"A.vexelPatch/patchData/previews/mainOut.jpg", std::string(100000, 'x')}}));
    QString why;
    ASSERT_TRUE(QRVNZipExtractor::extract(archive(), target(), &why)) << why.toStdString();
    EXPECT_EQ(filesBelow(target()), (QStringList{"A.vexelPatch", "A.vexelPatch/patch.plist", "A.vexelPatch/patchData",
                                                 "A.vexelPatch/patchData/previews", "A.vexelPatch/patchData/previews/mainOut.jpg"}));
    EXPECT_EQ(QFileInfo(target() + "/A.vexelPatch/patchData/previews/mainOut.jpg").size(), 100000);
}

// Archives refused for what they hold; nothing lands outside the folder in any of them.
struct Refusal {
    // The test name is built from this text, so it must stay unique after its spaces turn into
    // underscores.
    const char* what;
    // Order counts: the link must come before the entry that goes through it.
    std::vector<Entry> entries;
};

class ZipRefusal : public ZipExtractor, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ZipRefusal, isRefusedWithAReasonAndWritesNothingOutside) {
    ASSERT_TRUE(writeArchive(archive(), GetParam().entries));
    QString why;
    EXPECT_FALSE(QRVNZipExtractor::extract(archive(), target(), &why));
    EXPECT_FALSE(why.isEmpty());
    // The pattern drops "out", everything under "out/" and the archive itself, so whatever remains
    // was written in the wrong place. A name such as "outer" would remain, since a slash or the
    // end must follow "out".
    const QStringList outside = filesBelow(work.path()).filter(QRegularExpression(QStringLiteral("^(?!out(/|$)|in\\.zip$)")));
    EXPECT_TRUE(outside.isEmpty()) << outside.join(", ").toStdString();
    // Even inside the target no link may stay: with one to /etc, the next entry "link/passwd"
    // would be written through it.
    for (const QString& file : filesBelow(target())) EXPECT_FALSE(QFileInfo(target() + "/" + file).isSymLink()) << file.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Archives, ZipRefusal,
    ::testing::Values(Refusal{"a parent step", {{"ok.txt", "fine"}, {"../escaped.txt", "out"}}},
                      Refusal{"a parent step inside", {{"A.vexelPatch/../../escaped.txt", "out"}}},
                      Refusal{"an absolute name", {{"/tmp/escaped-by-zip-test.txt", "out"}}},
                      Refusal{"a backslash name", {{"..\\escaped.txt", "out"}}},
                      Refusal{"a link", {{"A.vexelPatch/link", "/etc", 0120777}, {"A.vexelPatch/link/passwd", "x"}}},
                      Refusal{"a device", {{"fifo", "", 010644}}},
                      Refusal{"an entry twice", {{"A/x", "one"}, {"A/x", "two"}}},
                      Refusal{"no entries", {}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "a parent step" becomes
        // "a_parent_step".
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(ZipExtractor, boundsEntriesAndUnpackedBytes) {
    ASSERT_TRUE(writeArchive(archive(), {{"a", std::string(4096, 'a')}, {"b", std::string(4096, 'b')}, {"c", "c"}}));
    QString why;
    // Three entries break the limit of 2, while their 8193 bytes stay far below 1 << 20, so only
    // the entry count can be the cause.
    EXPECT_FALSE(QRVNZipExtractor::extract(archive(), target(), &why, {2, 1 << 20}));
    EXPECT_TRUE(why.contains("2")) << why.toStdString();
    // A fresh target makes sure that the later look for "c" concerns the second run alone.
    QDir(target()).removeRecursively();
    QDir().mkpath(target());
    // The bytes are counted as they are written, whatever the archive's directory claims.
    EXPECT_FALSE(QRVNZipExtractor::extract(archive(), target(), &why, {10, 6000}));
    // Files "a" and "b" make 8192 bytes, so the limit of 6000 is passed within "b" and "c" must
    // not be reached.
    EXPECT_FALSE(QFileInfo::exists(target() + "/c"));
}

TEST_F(ZipExtractor, refusesWhatIsNoArchive) {
    QFile file(archive());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first two letters match those of a real archive, so a look at them alone is not enough
    // to refuse it.
    file.write("PK not really");
    // Closing flushes the bytes to disk before the extractor reads them.
    file.close();
    QString why;
    EXPECT_FALSE(QRVNZipExtractor::extract(archive(), target(), &why));
    EXPECT_FALSE(why.isEmpty());
}

// An empty answer means refused; any other answer is the cleaned path.
TEST(ZipEntryNames, keepOnlyPathsBelowTheFolder) {
    EXPECT_EQ(QRVNZipExtractor::safeRelativePath("A.vexelPatch/patch.plist"), "A.vexelPatch/patch.plist");
    EXPECT_EQ(QRVNZipExtractor::safeRelativePath("./A//b/"), "A/b");
    // This would resolve to "b" inside the folder, yet a parent step is refused wherever it
    // stands.
    EXPECT_EQ(QRVNZipExtractor::safeRelativePath("a/../b"), "");
    EXPECT_EQ(QRVNZipExtractor::safeRelativePath("/etc/passwd"), "");
    EXPECT_EQ(QRVNZipExtractor::safeRelativePath("a\\b"), "");
    // Once the "." step is dropped nothing is left to name a file, which gives the same answer as
    // a refusal.
    EXPECT_EQ(QRVNZipExtractor::safeRelativePath("./"), "");
}

}  // namespace
