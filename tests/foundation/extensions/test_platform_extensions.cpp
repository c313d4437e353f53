// File, string, type, date, image, list, view and single-instance helpers.
#include "foundation/extensions/QRVNArrayExtensions.h"
#include "foundation/extensions/QRVNDateFormatter.h"
#include "foundation/extensions/QRVNErrorPresenter.h"
#include "foundation/extensions/QRVNEventExtensions.h"
#include "foundation/extensions/QRVNFileManager.h"
#include "foundation/extensions/QRVNFileTypes.h"
#include "foundation/extensions/QRVNFontExtensions.h"
#include "foundation/extensions/QRVNImageExtensions.h"
#include "foundation/extensions/QRVNNotificationCenter.h"
#include "foundation/extensions/QRVNSingleInstance.h"
#include "foundation/extensions/QRVNStringExtensions.h"
#include "foundation/extensions/QRVNViewExtensions.h"
#include "foundation/extensions/QRVNWindowExtensions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLockFile>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using S = QRVNStringExtensions;

// The base folder comes from the environment, or else is the system's temporary folder. It is
// created here because QTemporaryDir does not create missing parents.
QString testTmp() {
    const QString base = qEnvironmentVariable("VEXEL_TEST_TMP", QDir::tempPath());
    QDir().mkpath(base);
    return base;
}

// Gives each test its own folder and collects the presented errors, so a test can check both the
// answer of a call and whether the user would have been told.
class Files : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The presenter holds a pointer to this fixture, so it must not outlive it.
        QRVNErrorPresenter::setPresenter([this](const QRVNPresentedError& e) { errors.push_back(e); });
    }
    // Without this reset, an error in a later test would call into a destroyed fixture.
    void TearDown() override { QRVNErrorPresenter::setPresenter({}); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // A name may contain a subfolder, but that folder must already exist. The file is flushed and
    // closed when f leaves scope. A failed assertion leaves only this helper, not the test that
    // called it.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Qt replaces the XXXXXX with random characters and deletes the folder with the fixture.
    QTemporaryDir dir_{testTmp() + "/extensions-XXXXXX"};
    std::vector<QRVNPresentedError> errors;
};

} // namespace

TEST(FilenameSafe, removesSeparatorsAndBoundsTheLength) {
    EXPECT_EQ(S::filenameSafe("a/b:c"), "abc");
    // When nothing is left after the removal, the name falls back to "file" and is never empty.
    EXPECT_EQ(S::filenameSafe("/"), "file");
    EXPECT_EQ(S::filenameSafe(""), "file");
    // The limit is 255 UTF-16 units; the next line checks that a name of exactly that length
    // passes uncut.
    EXPECT_EQ(S::filenameSafe(QString(300, 'x')), QString(255, 'x'));
    EXPECT_EQ(S::filenameSafe(QString(255, 'x')), QString(255, 'x'));
    // A cut through a surrogate pair would leave half a character: the whole pair goes.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xA5");   // two UTF-16 units
    // The two units of the emoji take places 255 and 256, so a cut at 255 would keep only the
    // first. Dropping the pair leaves 254.
    const QString name = QString(254, 'x') + emoji + "tail";
    EXPECT_EQ(S::filenameSafe(name), QString(254, 'x'));
}

// A number counts only when it is plain digits forming the last word or the whole name. "-1",
// "1.5" and "+3" are ordinary words, so those names get " 2" added. The twenty nines exceed a
// 64-bit integer and must still carry over correctly.
TEST(UniqueNames, incrementTable) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"Patch", "Patch 2"}, {"Patch 2", "Patch 3"}, {"Take 09", "Take 10"}, {"7", "8"},
        {"Patch -1", "Patch -1 2"}, {"Mix 1.5", "Mix 1.5 2"}, {"Patch 9", "Patch 10"},
        {"Mix +3", "Mix +3 2"}, {"Two  spaces 4", "Two  spaces 5"},
        {"Big 99999999999999999999", "Big 100000000000000000000"},
    };
    for (const auto& [from, to] : cases)
        EXPECT_EQ(S::incrementedName(from), to) << from.toStdString();
}

TEST(UniqueNames, countsUpToTheFirstFreeName) {
    // "Patch" and "Patch 2" to "Patch 9" are taken, so the search has to pass from one digit to
    // two.
    std::set<QString> taken = {"Patch"};
    for (int i = 2; i <= 9; ++i)
        taken.insert(QString("Patch %1").arg(i));
    // The answer 1 accepts a candidate and 0 asks for the next one.
    auto free = [&](const QString& c) { return taken.count(c) ? 0 : 1; };
    EXPECT_EQ(S::uniqueIncremented("Patch", free), "Patch 10");
    // The starting name is tested first and comes back unchanged if it is free.
    EXPECT_EQ(S::uniqueIncremented("Other", free), "Other");
}

TEST(UniqueNames, testAnswersAcceptTryAndGiveUp) {
    const std::set<QString> taken = {"Patch", "Patch 2"};
    auto free = [&](const QString& c) { return taken.count(c) ? 0 : 1; };
    EXPECT_EQ(S::uniqueIncremented("Patch", free), "Patch 3");
    // Counting goes on from the number already in the name, so this does not become "Patch 2 2".
    EXPECT_EQ(S::uniqueIncremented("Patch 2", free), "Patch 3");
    // The answer 2 ends the search without a name. Without that way out, a test that accepts
    // nothing would loop for good.
    EXPECT_FALSE(S::uniqueIncremented("Patch", [](const QString&) { return 2; }));
    EXPECT_FALSE(S::uniqueIncremented("Patch", [](const QString&) { return 7; })) << "an unknown answer gives up";
    std::vector<qsizetype> indexes;
    // Here the caller supplies the step. "a" is refused, step 0 makes "aa", also refused, and step
    // 1 makes "aaa", whose length of 3 is accepted.
    auto result = S::uniqueIncremented(
        "a", [&](const QString& c, qsizetype i) { indexes.push_back(i); return c + "a"; },
        [](const QString& c) { return c.size() == 3 ? 1 : 0; });
    EXPECT_EQ(result, "aaa");
    // The index counts steps from 0, and no step is taken for the starting name itself.
    EXPECT_EQ(indexes, (std::vector<qsizetype>{0, 1}));
}

TEST(Paths, folderNameAndExtension) {
    EXPECT_EQ(S::filePathForFolder("/tmp/x", "Shot", "png"), "/tmp/x/Shot.png");
    // An empty extension must not leave a dot at the end.
    EXPECT_EQ(S::filePathForFolder("/tmp/x", "Shot", ""), "/tmp/x/Shot");
}

TEST(DateFormatter, rendersTheLocalOffset) {
    // 10:00 at an offset of 3600 seconds is 09:00 UTC; the lines below write this one moment in
    // three zones.
    const QDateTime date(QDate(2020, 3, 1), QTime(10, 0, 0), QTimeZone(3600));
    EXPECT_EQ(QRVNDateFormatter::stringFromDate(date, QTimeZone(3600)), "2020-03-01T10:00:00+01:00");
    // An offset of -9000 seconds is two and a half hours behind, so 09:00 UTC reads 06:30 and the
    // minutes of the offset must not be lost.
    EXPECT_EQ(QRVNDateFormatter::stringFromDate(date, QTimeZone(-9000)), "2020-03-01T06:30:00-02:30");
    EXPECT_EQ(QRVNDateFormatter::stringFromDate(date, QTimeZone(0)), "2020-03-01T09:00:00Z");
    const auto back = QRVNDateFormatter::dateFromString("2020-03-01T10:00:00+01:00");
    ASSERT_TRUE(back);
    // QDateTime compares moments, so this holds however the parsed value stores its zone.
    EXPECT_EQ(*back, date);
    // A blank in place of the T, with no seconds and no offset, is refused rather than completed
    // by a guess.
    EXPECT_FALSE(QRVNDateFormatter::dateFromString("2020-03-01 10:00"));
}

TEST_F(Files, creatingWhereAFileStandsPresentsCode101) {
    write("taken", "x");
    // The path exists, but as a file: the call must answer false and leave one error behind.
    EXPECT_FALSE(QRVNFileManager::createDirectoryIfItDoesNotExist(path("taken")));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, 101);
    EXPECT_EQ(errors[0].domain, QRVNErrorPresenter::bundleIdentifier());
    EXPECT_EQ(errors[0].description, QString("Could not create a necessary folder - found a file instead (%1).").arg(path("taken")));
}

TEST_F(Files, creatingMakesParentsAndAcceptsExistingFolders) {
    EXPECT_TRUE(QRVNFileManager::createDirectoryIfItDoesNotExist(path("a/b/c")));
    EXPECT_TRUE(QRVNFileManager::isDirectory(path("a/b/c")));
    // This file shows that the second call keeps the folder and its contents instead of making it
    // anew.
    write("a/b/c/keep", "1");
    EXPECT_TRUE(QRVNFileManager::createDirectoryIfItDoesNotExist(path("a/b/c")));
    EXPECT_TRUE(QFileInfo::exists(path("a/b/c/keep")));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Files, creationFailureIsReportedNotAnsweredAsSuccess) {
    write("file", "x");
    // The parent is a file, so the folder cannot be made. This is another failure than a file at
    // the path itself, and it too is presented exactly once.
    EXPECT_FALSE(QRVNFileManager::createDirectoryIfItDoesNotExist(path("file/inside")));
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(Files, temporaryFolderIsNewAndEmpty) {
    const auto a = QRVNFileManager::createTemporaryDirectory();
    const auto b = QRVNFileManager::createTemporaryDirectory();
    // Both results are optional and are dereferenced below, so the test must stop here if one is
    // empty.
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(QRVNFileManager::isDirectory(*a));
    // The fixture removes only its own folder, so these two are deleted here.
    EXPECT_TRUE(QRVNFileManager::deleteDirectory(*a));
    EXPECT_TRUE(QRVNFileManager::deleteDirectory(*b));
    EXPECT_FALSE(QFileInfo::exists(*a));
}

TEST_F(Files, listingIsShallowWithHiddenFilesAndExactExtensions) {
    write("one.png", "");
    write("two.PNG", "");
    write(".hidden.png", "");
    QDir(dir_.path()).mkpath("sub/deep");
    const auto all = QRVNFileManager::filesInDirectory(dir_.path());
    ASSERT_TRUE(all);
    // The four are the three files and "sub"; "sub/deep" is not counted, because the listing does
    // not descend.
    EXPECT_EQ(all->size(), 4);
    // The extension is compared with its case, so "two.PNG" is left out, while the hidden file is
    // kept.
    const auto png = QRVNFileManager::filesInDirectory(dir_.path(), "png");
    ASSERT_TRUE(png);
    EXPECT_EQ(*png, (QStringList{path(".hidden.png"), path("one.png")}));
    // The result is present but empty, which differs from an absent one.
    EXPECT_EQ(QRVNFileManager::filesInDirectory(path("one.png")), QStringList{}) << "a file lists as empty";
}

TEST_F(Files, atomicCopyReplacesTheDestinationAndCleansUp) {
    write("src", "new contents");
    write("dst", "old");
    EXPECT_TRUE(QRVNFileManager::copyFile(path("src"), path("dst")));
    QFile f(path("dst"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new contents");
    // Only "src" and "dst" may remain; a staging folder left behind would be a third entry.
    EXPECT_EQ(QRVNFileManager::filesInDirectory(dir_.path())->size(), 2) << "the staging folder must be gone";
    EXPECT_FALSE(QRVNFileManager::copyFile(path("missing"), path("dst"))) << "an unreadable source is a failure";
    EXPECT_TRUE(errors.empty()) << "an unreadable source is not presented";
    // The copy does not create a missing destination folder; it answers false.
    EXPECT_FALSE(QRVNFileManager::copyFile(path("src"), path("nofolder/dst")));
}

// Qt takes a plain function as its message handler, which cannot capture anything, so the record
// has to live outside the test.
std::vector<QtMsgType> copyMessages;
void recordCopyMessage(QtMsgType type, const QMessageLogContext&, const QString&) { copyMessages.push_back(type); }

TEST_F(Files, aCopyThatWorksSaysNothingAboveDebug) {
    // Every save copies: a line at info or above for each would fill the terminal.
    write("src", "contents");
    copyMessages.clear();
    // Installing a handler returns the one before it, which is kept so that it can be put back.
    const QtMessageHandler previous = qInstallMessageHandler(recordCopyMessage);
    const bool copied = QRVNFileManager::copyFile(path("src"), path("dst"));
    // The old handler returns before the first check, so a failing check cannot leave the recorder
    // installed for later tests.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(copied);
    // Silence passes as well: only a message of another level than debug fails.
    for (QtMsgType type : copyMessages) EXPECT_EQ(type, QtDebugMsg);
}

TEST_F(Files, zipArchivesNamesAsFilesAndChecksTheExitStatus) {
    write("a.txt", "A");
    write("b", "B");
    // A name starting with a dash looks like an option to zip, so it must be handed over in a way
    // that marks it as a file.
    write("-x", "dash");
    const QString archive = path("out.zip");
    ASSERT_TRUE(QRVNFileManager::zipFilesNamed({"a.txt", "b", "-x"}, dir_.path(), archive));
    EXPECT_TRUE(QRVNFileManager::isZipFile(archive));
    QProcess list;   // zip itself lists what the archive holds
    list.start("/usr/bin/zip", {"-sf", archive});
    ASSERT_TRUE(list.waitForFinished());
    QStringList entries;
    // In this output the entries are indented by two blanks, while the heading and the total are
    // not, so the indent picks out the names.
    for (const QString& line : QString::fromUtf8(list.readAll()).split('\n'))
        if (line.startsWith("  "))
            entries << line.trimmed();
    EXPECT_EQ(entries, (QStringList{"a.txt", "b", "-x"}));
    EXPECT_FALSE(QRVNFileManager::zipFilesNamed({"missing"}, dir_.path(), path("fail.zip"))) << "a failed zip must not answer success";
}

// The archive path is relative and starts with a dash. It must be resolved against the current
// folder "out", even though the names to pack are looked up in "src".
TEST_F(Files, zipNamesARelativeArchiveFromTheCallersFolder) {
    QDir(dir_.path()).mkdir("src");
    QDir(dir_.path()).mkdir("out");
    write("src/a.txt", "A");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path("out")));
    const bool zipped = QRVNFileManager::zipFilesNamed({"a.txt"}, path("src"), "-archive.zip");
    // The current folder belongs to the whole process. It is put back before the assertion below,
    // which could leave the test early.
    QDir::setCurrent(before);
    ASSERT_TRUE(zipped);
    EXPECT_TRUE(QRVNFileManager::isZipFile(path("out/-archive.zip")));
    EXPECT_FALSE(QFileInfo::exists(path("src/-archive.zip"))) << "not inside the folder being zipped";
}

TEST_F(Files, zipSignatureTest) {
    // The length is given as 8: four signature bytes and the four letters of "rest".
    write("zip", QByteArray("\x50\x4B\x03\x04rest", 8));
    // Two bytes are fewer than the signature has, so the read comes up short and the answer must
    // be no.
    write("short", "PK");
    EXPECT_TRUE(QRVNFileManager::isZipFile(path("zip")));
    EXPECT_FALSE(QRVNFileManager::isZipFile(path("short")));
    EXPECT_FALSE(QRVNFileManager::isZipFile(path("missing")));
}

TEST_F(Files, savingWithoutOverwritingPicksTheNextFreeName) {
    // "Shot" and "Shot 2" are both taken as PNG files, so the next free name is "Shot 3".
    write("Shot.png", "old");
    write("Shot 2.png", "old");
    QImage image(4, 4, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before its colour can be compared.
    image.fill(Qt::red);
    EXPECT_EQ(QRVNImageExtensions::savePNG(image, dir_.path(), "Shot"), path("Shot 3.png"));
    EXPECT_EQ(QImage(path("Shot 3.png")).pixelColor(1, 1), QColor(Qt::red));
    // The last argument allows overwriting, so the name is kept. The old file held the text "old",
    // which is no image, so loading it below proves that it was replaced.
    EXPECT_EQ(QRVNImageExtensions::savePNG(image, dir_.path(), "Shot", true), path("Shot.png"));
    EXPECT_FALSE(QImage(path("Shot.png")).isNull());
    // The name is tested together with its extension, so "Shot.png" does not push the JPEG on to
    // another number.
    EXPECT_EQ(QRVNImageExtensions::saveJPG(image, dir_.path(), "Shot"), path("Shot.jpg"));
    EXPECT_EQ(QRVNImageExtensions::savePNG(image, path("missing-folder"), "Shot"), "") << "a failed write answers no path";
    // A null image cannot be written and answers an empty path too.
    EXPECT_EQ(QRVNImageExtensions::savePNG(QImage(), dir_.path(), "Null"), "");
}

TEST(Images, dropdownArrowAndResize) {
    // At scale 1 a pixel is a point, which lets the checks below use the drawing's own
    // coordinates.
    const QImage arrow = QRVNImageExtensions::imageOfDropdownArrow(Qt::red, 1);
    EXPECT_EQ(arrow.size(), QSize(10, 12));
    EXPECT_EQ(arrow.pixelColor(5, 5).red(), 255) << "inside the triangle";
    EXPECT_EQ(arrow.pixelColor(5, 1).alpha(), 0) << "above the triangle";
    EXPECT_EQ(arrow.pixelColor(5, 11).alpha(), 0) << "below the tip";
    // Whatever scale is used by default, the size in points stays 10 by 12.
    EXPECT_EQ(QRVNImageExtensions::imageOfDropdownArrow().deviceIndependentSize(), QSizeF(10, 12));
    // Fractions are cut off, not rounded: 20.7 gives 20, where rounding would give 21.
    const QImage resized = QRVNImageExtensions::resize(arrow, QSizeF(20.7, 24.2));
    EXPECT_EQ(resized.size(), QSize(20, 24));
    EXPECT_TRUE(QRVNImageExtensions::resize(QImage(), QSizeF(5, 5)).isNull());
}

TEST(FileTypes, extensionsConformToTypes) {
    EXPECT_TRUE(QRVNFileTypes::conformsToType("/x/a.png", "public.image"));
    // Types may be given as MIME names too, and here the case of the extension does not matter.
    EXPECT_TRUE(QRVNFileTypes::conformsToType("/x/a.JPG", "image/jpeg"));
    EXPECT_FALSE(QRVNFileTypes::conformsToType("/x/a.txt", "public.image"));
    EXPECT_TRUE(QRVNFileTypes::conformsToType("/x/a.zip", "public.zip-archive"));
    // Without an extension there is nothing to look up, so the path conforms to no image type.
    EXPECT_FALSE(QRVNFileTypes::conformsToType("/x/noext", "public.image"));
    // A type unknown so far becomes usable by tying extensions to its name.
    QRVNFileTypes::registerType("org.vexel.patch", {"vxpatch"});
    EXPECT_TRUE(QRVNFileTypes::conformsToType("/x/My Patch.vxpatch", "org.vexel.patch"));
    const QStringList paths = {"/a.png", "/b.txt", "/c.gif"};
    EXPECT_EQ(QRVNFileTypes::filePathsConformingToType(paths, "public.image"), (QStringList{"/a.png", "/c.gif"}));
    EXPECT_FALSE(QRVNFileTypes::containsFilePathsConformingToType(QStringList{"/b.txt"}, "public.image"));
    QMimeData data;
    // The web address ends in .png as well but is skipped, because it names no local file.
    data.setUrls({QUrl::fromLocalFile("/a.png"), QUrl("https://example.org/b.png"), QUrl::fromLocalFile("/c.txt")});
    EXPECT_EQ(QRVNFileTypes::filePathsConformingToType(&data, "public.image"), QStringList{"/a.png"});
}

TEST(Lists, queueAndStackEnds) {
    QList<int> list;
    // Taking from an empty list answers with nothing and leaves the list as it was.
    EXPECT_FALSE(QRVNArrayExtensions::queuePop(list));
    EXPECT_TRUE(list.isEmpty());
    for (int v : {1, 2, 3})
        QRVNArrayExtensions::queuePush(list, v);
    // Both uses push at the back; the queue reads the front and the stack the back. From 1, 2, 3
    // the queue takes 1 and the stack 3, which leaves 2.
    EXPECT_EQ(QRVNArrayExtensions::queuePeek(list), 1);
    EXPECT_EQ(QRVNArrayExtensions::stackPeek(list), 3);
    EXPECT_EQ(QRVNArrayExtensions::queuePop(list), 1);
    EXPECT_EQ(QRVNArrayExtensions::stackPop(list), 3);
    EXPECT_EQ(list, QList<int>{2});
}

TEST(Events, modifierTests) {
    const Qt::KeyboardModifiers flags = Qt::ShiftModifier | Qt::ControlModifier;
    EXPECT_TRUE(QRVNEventExtensions::isShiftPressed(flags));
    // Command is read from Qt's ControlModifier, so the same flag must not count as Control two
    // lines below.
    EXPECT_TRUE(QRVNEventExtensions::isCommandPressed(flags));
    EXPECT_FALSE(QRVNEventExtensions::isAltPressed(flags));
    EXPECT_FALSE(QRVNEventExtensions::isControlPressed(flags));
    // The cast selects the overload that takes an event; a null event counts as no key pressed.
    EXPECT_FALSE(QRVNEventExtensions::isShiftPressed(static_cast<const QInputEvent*>(nullptr)));
    // Control reads Meta or Alt: window managers take one of them for dragging windows.
    EXPECT_TRUE(QRVNEventExtensions::isControlPressed(Qt::MetaModifier));
    EXPECT_TRUE(QRVNEventExtensions::isControlPressed(Qt::AltModifier));
    EXPECT_FALSE(QRVNEventExtensions::isCommandPressed(Qt::MetaModifier | Qt::AltModifier));
}

namespace {
// Without Q_OBJECT this class shares QWidget's meta-object, so only a C++ run-time cast can tell
// the two apart.
class Marker : public QWidget {
public:
    using QWidget::QWidget;
};
} // namespace

TEST(Views, ancestorSearchStopsAtTheWindowAndCountsLevels) {
    QWidget outer;                  // never searched: above the window
    auto* window = new Marker;      // a window of its own kind
    // The window flag makes this a window although it has a parent, so the parent chain goes on
    // above it. That is what the search must not follow.
    window->setParent(&outer, Qt::Window);
    auto* middle = new QWidget(window);
    // The chain is now outer, window, middle, leaf, deepest, with markers at window and leaf. The
    // outer widget owns all of it and deletes it at the end of the test.
    auto* leaf = new Marker(middle);
    auto* deepest = new QWidget(leaf);
    EXPECT_EQ(QRVNViewExtensions::getAncestorOfClass<Marker>(deepest), leaf);
    EXPECT_TRUE(QRVNViewExtensions::isDescendantOfClass<Marker>(leaf, 0)) << "0 levels tests the view alone";
    EXPECT_FALSE(QRVNViewExtensions::isDescendantOfClass<Marker>(deepest, 0));
    // One level up from the deepest widget is the leaf, which is a marker.
    EXPECT_TRUE(QRVNViewExtensions::isDescendantOfClass<Marker>(deepest, 1));
    EXPECT_EQ(QRVNViewExtensions::getAncestorOfClass<Marker>(middle), window) << "the window itself is tested";
    auto* plainWindow = new QWidget(&outer, Qt::Window);
    auto* child = new QWidget(plainWindow);
    EXPECT_FALSE(QRVNViewExtensions::isDescendantOfClass<Marker>(child)) << "never above the window";
    (void)new QLabel(middle);
    EXPECT_EQ(QRVNViewExtensions::subviewsOfClass<Marker>(middle), QList<Marker*>{leaf});
    middle->setGeometry(10, 20, 100, 50);
    // The centre is given in the parent's coordinates: 10 + 100 / 2 is 60 and 20 + 50 / 2 is 45.
    EXPECT_EQ(QRVNViewExtensions::center(middle), QPointF(60, 45));
    leaf->setGeometry(5, 5, 10, 10);
    // The offsets of the leaf and the middle widget add up: 5 + 10 is 15 and 5 + 20 is 25. The
    // size stays as it is.
    EXPECT_EQ(QRVNViewExtensions::frameRelativeToWindow(leaf), QRect(15, 25, 10, 10));
}

TEST(SingleInstance, secondLockOnTheSameNameFails) {
    // The process id keeps two test runs at the same time from fighting over one lock.
    const QString name = QString("vexel-test-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QRVNSingleInstance::acquire(name));
    EXPECT_TRUE(QRVNSingleInstance::acquire(name)) << "the holder may ask again";
    // A second lock object on the same path plays the other instance. A timeout of 0 makes it
    // answer at once instead of waiting for the holder.
    QLockFile other(QRVNSingleInstance::lockPath(name));
    EXPECT_FALSE(other.tryLock(0)) << "another instance must not get the lock";
    QRVNSingleInstance::release();
    EXPECT_TRUE(other.tryLock(0));
    // Unlocking lets go of the name again, so nothing stays held after the test.
    other.unlock();
    EXPECT_TRUE(QRVNSingleInstance::lockPath(name).startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
}

TEST(Notifications, deliveredByNameAndSenderUntilTheHandleGoes) {
    QRVNNotificationCenter center;
    QObject a, b;
    std::vector<QString> heard;
    // A null sender listens to every sender. The returned handle has to be kept, since the
    // observation lasts only as long as it does.
    auto any = center.addObserver("N", nullptr, [&](const QRVNNotification& n) { heard.push_back("any:" + n.userInfo.value("k").toString()); });
    auto onlyA = center.addObserver("N", &a, [&](const QRVNNotification&) { heard.push_back("a"); });
    center.post("N", &a, {{"k", "1"}});
    center.post("N", &b, {{"k", "2"}});
    center.post("Other", &a);
    // The first post reaches both observers in the order they were added, the second only the one
    // without a sender, and "Other" reaches nobody.
    EXPECT_EQ(heard, (std::vector<QString>{"any:1", "a", "any:2"}));
    // Resetting a handle and assigning an empty one both end the observation, so the next post
    // adds nothing to the three entries.
    onlyA.reset();
    any = {};
    center.post("N", &a);
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(center.observerCount(), 0);
}

TEST(Windows, centreExactlyKeepsTheSizeAndCentresOnTheScreen) {
    QWidget window;
    window.resize(200, 100);
    // The window is shown first so that its frame geometry can include what the window manager
    // adds.
    window.show();
    QRVNWindowExtensions::centerExactly(&window);
    // The available area leaves out panels and docks, so its centre can differ from the centre of
    // the whole screen.
    const QRect area = window.screen()->availableGeometry();
    EXPECT_EQ(window.size(), QSize(200, 100));
    // Integer halves can differ by one pixel when sizes are odd, hence the tolerance of 1.
    EXPECT_NEAR(window.frameGeometry().center().x(), area.center().x(), 1);
    EXPECT_NEAR(window.frameGeometry().center().y(), area.center().y(), 1);
    // A null window must simply be ignored; the test passes if this call returns.
    QRVNWindowExtensions::centerExactly(nullptr);
}

namespace {

TEST(Fonts, aSizeIsPixelsWhateverTheFontItStartsFrom) {
    // Qt's point sizes grow with the desktop's resolution (9 points are 12 pixels at 96 dots per inch); ours
    // are one pixel each.
    QFont pointSized = QApplication::font();
    pointSized.setPointSizeF(9);
    struct Case {
        double points;
        bool bold;
    };
    // Each size is checked both on a given font and on the system font, since the two are built by
    // different calls.
    for (const Case c : {Case{9, false}, Case{12, false}, Case{14, true}, Case{15, false}}) {
        const QFont fromPoints = QRVNFontExtensions::fontWithSize(pointSized, c.points);
        // QFontInfo describes the font that was really matched, not the one asked for, so this
        // catches a size that is only stored.
        EXPECT_EQ(QFontInfo(fromPoints).pixelSize(), int(c.points)) << c.points;
        EXPECT_EQ(fromPoints.family(), pointSized.family());
        const QFont system = QRVNFontExtensions::systemFontOfSize(c.points, c.bold);
        EXPECT_EQ(QFontInfo(system).pixelSize(), int(c.points)) << c.points;
        EXPECT_EQ(system.bold(), c.bold);
    }
    // A fractional size is above the whole size below it, and at most the one above.
    const double half = QFontMetricsF(QRVNFontExtensions::systemFontOfSize(13.5)).horizontalAdvance("Oscillator A");
    // 13.5 must not be cut to 13: the text has to come out strictly wider than at the whole size.
    // At 14 it may be equally wide.
    EXPECT_GT(half, QFontMetricsF(QRVNFontExtensions::systemFontOfSize(13)).horizontalAdvance("Oscillator A"));
    EXPECT_LE(half, QFontMetricsF(QRVNFontExtensions::systemFontOfSize(14)).horizontalAdvance("Oscillator A"));
    // A size of 0 returns the font as it came, point size included.
    EXPECT_EQ(QRVNFontExtensions::fontWithSize(pointSized, 0), pointSized) << "no size keeps the font";
}

}  // namespace

// The tests need their own main because widgets, fonts and screens require a QApplication. It must
// exist before the first test and outlive the last one.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The result is non-zero if a test failed, which is how the caller of the program learns of
    // it.
    return RUN_ALL_TESTS();
}
