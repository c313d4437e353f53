// Installs the build into a temporary prefix (cmake --install), checks that the program, its libraries,
// kernels, resources (the factory presets, the guide and the Interface Overview among them), desktop entry
// and icon land where a Linux desktop finds them, then starts the installed program on a fresh home with
// bad command-line input (a plain file, a malformed patch package, a missing path): it opens its window all
// the same, ends cleanly on SIGTERM, and its library then holds every installed factory preset with its
// preview.
#include "engine/model/Patch.h"
#include "engine/model/PresetPack.h"
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXDatabaseKeys.h"
#include "engine/model/library/HZXDatabaseTransaction.h"
#include "tests/app/shell/VexelWindowFinder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace {

using Clock = std::chrono::steady_clock;

QString temporaryTemplate() {
    const QString root = QString::fromLocal8Bit(qgetenv("VEXEL_TEST_TMP"));
    const QString base = root.isEmpty() ? QDir::tempPath() : root;
    QDir().mkpath(base);
    return base + QStringLiteral("/vexel-install-XXXXXX");
}

TEST(VexelInstall, installsWhereTheDesktopFindsItAndTheInstalledProgramRuns) {
    QTemporaryDir root(temporaryTemplate());
    ASSERT_TRUE(root.isValid());
    const QString prefix = root.filePath("prefix");
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(VEXEL_CMAKE_COMMAND), {"--install", QStringLiteral(VEXEL_BINARY_DIR), "--prefix", prefix});
    ASSERT_TRUE(install.waitForFinished(300000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    for (const char* file : {"bin/Vexel", "lib/libHZXKit.so", "lib/libQRVNUtils.so", "share/vexel/HZXKitKernels/HZXFilterOutput.fsh",
                             "share/vexel/sounds/snap.wav", "share/vexel/FactoryPresets/presets.plist",
                             "share/vexel/guide/index.html", "share/vexel/guide/presets.html", "share/vexel/guide/images/patch.png",
                             "share/vexel/Vexel-Interface-Overview.pdf", "share/applications/vexel.desktop",
                             "share/icons/hicolor/256x256/apps/vexel.png"})
        EXPECT_TRUE(QFileInfo::exists(QDir(prefix).filePath(file))) << file;
    QSettings entry(QDir(prefix).filePath("share/applications/vexel.desktop"), QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    EXPECT_EQ(entry.value("Exec").toString(), "Vexel %F");
    EXPECT_EQ(entry.value("Icon").toString(), "vexel");
    EXPECT_EQ(entry.value("Type").toString(), "Application");
    QFile raw(QDir(prefix).filePath("share/applications/vexel.desktop"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().contains("Categories=AudioVideo;Video;"));

    // Bad input on the command line.
    const QString home = root.filePath("home");
    QDir().mkpath(home + "/runtime");
    QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile plain(home + "/notes.txt");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a patch");
    plain.close();
    QDir().mkpath(home + "/broken.vexelPatch");
    QFile junk(home + "/broken.vexelPatch/patch.plist");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("<plist><dict><key>oops");
    junk.close();

    QProcess vexel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
    environment.insert("QT_QPA_PLATFORM", "xcb");
    vexel.setProcessEnvironment(environment);
    vexel.setProcessChannelMode(QProcess::ForwardedChannels);
    vexel.start(QDir(prefix).filePath("bin/Vexel"), {home + "/notes.txt", home + "/broken.vexelPatch", home + "/missing.vexelPatch"});
    ASSERT_TRUE(vexel.waitForStarted(30000));
    bool shown = false;
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (!shown && Clock::now() < deadline && vexel.state() == QProcess::Running) {
        shown = findWindow(vexel.processId(), QSize(1170, 609)).has_value();
        if (!shown) vexel.waitForFinished(100);
    }
    EXPECT_TRUE(shown) << "the installed program opened its window";
    ::kill(pid_t(vexel.processId()), SIGTERM);
    ASSERT_TRUE(vexel.waitForFinished(60000));
    EXPECT_EQ(vexel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vexel.exitCode(), 0);

    // The first launch installed the factory presets it found beside itself, each with its preview.
    const QString presets = QDir(prefix).filePath("share/vexel/FactoryPresets");
    const auto pack = PresetPack::presetPackFromPlist((presets + "/presets.plist").toStdString());
    ASSERT_TRUE(pack && pack->packID());
    const int shipped = int(QDir(presets + "/patches").entryList({"*.vexelPatch"}, QDir::Dirs).size());
    EXPECT_GE(shipped, 16);
    auto db = HZXDatabase::databaseWithURL(home + "/data/com.Quorvane.Vexel/Vexel.storedata");
    ASSERT_TRUE(db && db->isOpen());
    int installed = 0, withPreviews = 0;
    db->read([&](HZXDatabaseTransaction& t) {
        for (const std::string& key : t.allKeys(kHZXCollectionPatches)) {
            const auto patch = t.objectForKey<Patch>(key, kHZXCollectionPatches);
            if (!patch || patch->presetPackID() != pack->packID()) continue;
            ++installed;
            const QString preview = home + "/data/com.Quorvane.Vexel/patchData/" + QString::fromStdString(key) + "/previews/mainOut.jpg";
            withPreviews += QFileInfo::exists(preview);
        }
    });
    EXPECT_EQ(installed, shipped) << "every factory preset is in the library after the first launch";
    EXPECT_EQ(withPreviews, shipped) << "with its preview";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
