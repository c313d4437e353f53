// The program's own files when they are not what they should be: a settings file that does not read (garbage, far
// too large, not a file at all) is kept aside before anything reads it and the defaults are used; the model's file
// errors (a file where a folder of the program belongs) and the kept files are gathered until the window shows,
// named in one message over it, and each is told once however often it comes up.
#include "app/shell/VexelFileProblems.h"
#include "app/shell/VexelSettingsFile.h"
#include "engine/model/HZXModelFiles.h"
#include "tests/app/shell/ShellTestHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <sys/stat.h>

namespace {

QString scratchFolder() {
    static int counter = 0;
    const QString folder = QDir::home().filePath(QStringLiteral("case-%1").arg(++counter));
    QDir().mkpath(folder);
    return folder;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(SettingsFile, isWhereQSettingsKeepsTheApplicationsSettings) {
    EXPECT_EQ(VexelSettingsFile::path(), QSettings().fileName());
}

TEST(SettingsFile, oneThatDoesNotReadIsKeptAsideWholeAndOneThatReadsIsLeftAsItIs) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* reason;  // empty: the file reads and stays
    };
    const Case cases[] = {
        {"garbage bytes", [](const QString& f) {
             static const char garbage[] = "garbage\0\xff\xfe junk [[[\n";
             writeFile(f, QByteArray(garbage, sizeof garbage - 1));
         }, "does not read as settings"},
        {"text without a single setting", [](const QString& f) { writeFile(f, "no equals here\njust text\n"); }, "does not read as settings"},
        {"50 MB", [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("[General]\nx=1\n");
             ASSERT_TRUE(file.resize(50 << 20));
         }, "more than any settings file"},
        {"a folder", [](const QString& f) { QDir().mkpath(f); }, "not a regular file"},
        {"a pipe", [](const QString& f) { ASSERT_EQ(::mkfifo(f.toLocal8Bit().constData(), 0600), 0); }, "not a regular file"},
        {"settings as Qt writes them", [](const QString& f) { writeFile(f, "[General]\nmain_window_frame=@Rect(10 20 1170 609)\n"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = scratchFolder();
        const QString file = QDir(folder).filePath(QStringLiteral("Vexel.conf"));
        ASSERT_NO_FATAL_FAILURE(c.make(file));
        const QFileInfo before(file);
        const auto started = std::chrono::steady_clock::now();
        const VexelSettingsFile::Check checked = VexelSettingsFile::check(file);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << "the file is not read whole";
        if (!*c.reason) {
            EXPECT_TRUE(checked.keptAs.isEmpty());
            EXPECT_TRUE(QFileInfo::exists(file)) << "a file that reads is left where it is";
            continue;
        }
        EXPECT_NE(checked.reason.indexOf(QLatin1String(c.reason)), -1) << checked.reason.toStdString();
        EXPECT_EQ(checked.keptAs, QDir(folder).filePath(QStringLiteral("Vexel.unreadable.conf")));
        EXPECT_FALSE(QFileInfo::exists(file)) << "the defaults are used: no settings file is left in the way";
        const QFileInfo kept(checked.keptAs);
        EXPECT_TRUE(kept.exists() || kept.isSymLink());
        if (before.isFile()) {
            EXPECT_EQ(kept.size(), before.size()) << "kept whole";
        }
    }
    // A second file that does not read never replaces the first one kept.
    const QString folder = scratchFolder();
    const QString file = QDir(folder).filePath(QStringLiteral("Vexel.conf"));
    writeFile(file, "first garbage\n");
    EXPECT_EQ(VexelSettingsFile::check(file).keptAs, QDir(folder).filePath(QStringLiteral("Vexel.unreadable.conf")));
    writeFile(file, "second garbage\n");
    EXPECT_EQ(VexelSettingsFile::check(file).keptAs, QDir(folder).filePath(QStringLiteral("Vexel.unreadable.2.conf")));
    EXPECT_TRUE(VexelSettingsFile::check(QDir(folder).filePath(QStringLiteral("missing.conf"))).keptAs.isEmpty());
}

QList<QMessageBox*> openMessages(QWidget& window) {
    QList<QMessageBox*> open;
    for (QMessageBox* box : window.findChildren<QMessageBox*>())
        if (box->isVisible()) open << box;
    return open;
}

TEST(FileProblems, gatheredUntilTheWindowShowsThenNamedInOneMessageAndEachToldOnce) {
    QWidget window;
    window.resize(400, 300);
    window.show();
    const QString folder = scratchFolder();
    const QString inTheWay = QDir(folder).filePath(QStringLiteral("patchData"));
    writeFile(inTheWay, "a file where a folder belongs");
    {
        VexelFileProblems problems;
        // The model asks for its folder again and again: each time the same error.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(HZXModelFiles::createDirectoryIfItDoesNotExist(inTheWay.toStdString()));
        problems.fileKeptAside(QStringLiteral("/somewhere/Vexel.unreadable.conf"));
        problems.fileKeptAside(QStringLiteral("/somewhere/Vexel.unreadable.conf"));
        EXPECT_TRUE(openMessages(window).isEmpty()) << "nothing is shown before the window";

        problems.showOver(&window);
        QCoreApplication::processEvents();
        const QList<QMessageBox*> shown = openMessages(window);
        ASSERT_EQ(shown.size(), 1) << "one message for everything found at start-up";
        QMessageBox* box = shown.front();
        EXPECT_EQ(box, problems.startUpMessage());
        EXPECT_EQ(box->objectName(), QStringLiteral("filesKeptAside"));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        const QString details = box->informativeText();
        EXPECT_NE(details.indexOf(QStringLiteral("found a file instead (%1)").arg(inTheWay)), -1) << details.toStdString();
        EXPECT_EQ(details.count(inTheWay), 1) << "the file in the way is named once";
        EXPECT_NE(details.indexOf(QStringLiteral("/somewhere/Vexel.unreadable.conf")), -1);
        EXPECT_EQ(problems.told().size(), 2);

        // Later: a new problem gets a message of its own; one told before, none.
        EXPECT_FALSE(HZXModelFiles::createDirectoryIfItDoesNotExist(inTheWay.toStdString()));
        EXPECT_EQ(openMessages(window).size(), 1);
        const QString other = QDir(folder).filePath(QStringLiteral("remoteControl"));
        writeFile(other, "another file in the way");
        EXPECT_FALSE(HZXModelFiles::createDirectoryIfItDoesNotExist(other.toStdString()));
        QCoreApplication::processEvents();
        ASSERT_EQ(openMessages(window).size(), 2);
        EXPECT_EQ(problems.told().size(), 3);
        for (QMessageBox* open : openMessages(window)) open->close();
    }
    // Gone, it presents nothing any more: the model's errors go to the log again.
    EXPECT_FALSE(HZXModelFiles::createDirectoryIfItDoesNotExist(inTheWay.toStdString()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(openMessages(window).isEmpty());
}

}  // namespace

int main(int argc, char** argv) {
    const auto home = makeShellTestHome(QStringLiteral("file-problems"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Vexel"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
