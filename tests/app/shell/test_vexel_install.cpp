// Installs the build, stripped, into a temporary prefix (cmake --install --strip, as make install does) and
// checks the layout a Linux desktop and a packager expect: the program in bin/ finding its private libraries
// in lib/vexel through its run path (none of ours straight in lib/), every binary stripped, kernels and
// resources (the factory presets, the guide and the Interface Overview among them) in share/vexel, the
// desktop entry and the AppStream metainfo valid by their validators, the hicolor icons at every size and as
// SVG. Then it starts the installed program on a fresh home with bad command-line input (a plain file, a
// malformed patch package, a missing path): it opens its window all the same, under the window class the
// desktop entry names, ends cleanly on SIGTERM, and its library then holds every installed factory preset
// with its preview.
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
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A program's output (both channels) once it has ended; its exit code in `code`.
QString run(const QString& program, const QStringList& arguments, int* code = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    if (code) *code = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

// The width and height a PNG file's header states; empty for anything else.
QSize pngSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray header = file.read(24);
    if (header.size() < 24 || !header.startsWith("\x89PNG\r\n\x1a\n") || header.mid(12, 4) != "IHDR") return {};
    const auto number = [&](int at) {
        return int((quint32(quint8(header[at])) << 24) | (quint32(quint8(header[at + 1])) << 16) |
                   (quint32(quint8(header[at + 2])) << 8) | quint32(quint8(header[at + 3])));
    };
    return QSize(number(16), number(20));
}

// The class half of a window's WM_CLASS (instance and class, each ended by a zero byte), as docks match it.
QString windowClassOf(xcb_window_t window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QString windowClass;
    if (!xcb_connection_has_error(c)) {
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
        if (reply) {
            const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
            const QList<QByteArray> parts = value.split('\0');
            if (parts.size() >= 2) windowClass = QString::fromLatin1(parts[1]);
        }
        free(reply);
    }
    xcb_disconnect(c);
    return windowClass;
}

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
    install.start(QStringLiteral(VEXEL_CMAKE_COMMAND), {"--install", QStringLiteral(VEXEL_BINARY_DIR), "--strip", "--prefix", prefix});
    ASSERT_TRUE(install.waitForFinished(300000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    const QDir installed(prefix);

    for (const char* file : {"bin/Vexel", "lib/vexel/libHZXKit.so", "lib/vexel/libQRVNUtils.so",
                             "share/vexel/HZXKitKernels/HZXFilterOutput.fsh", "share/vexel/sounds/snap.wav",
                             "share/vexel/FactoryPresets/presets.plist", "share/vexel/guide/index.html",
                             "share/vexel/guide/presets.html", "share/vexel/guide/images/patch.png",
                             "share/vexel/Vexel-Interface-Overview.pdf", "share/applications/vexel.desktop",
                             "share/metainfo/com.quorvane.Vexel.metainfo.xml", "share/icons/hicolor/scalable/apps/vexel.svg"})
        EXPECT_TRUE(QFileInfo::exists(installed.filePath(file))) << file;
    EXPECT_TRUE(QDir(installed.filePath("lib")).entryList(QDir::Files).isEmpty())
        << "libraries of ours straight in lib/: " << QDir(installed.filePath("lib")).entryList(QDir::Files).join(" ").toStdString();
    for (int size : {16, 32, 48, 64, 128, 256, 512}) {
        const QString icon = installed.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/vexel.png").arg(size));
        EXPECT_EQ(pngSize(icon), QSize(size, size)) << icon.toStdString();
    }

    // The program finds its libraries through its run path, the libraries each other beside themselves;
    // nothing installed carries symbols or debug information.
    const QStringList libraries = QDir(installed.filePath("lib/vexel")).entryList({"*.so*"}, QDir::Files);
    EXPECT_GE(libraries.size(), 10) << "the private libraries";
    struct Binary {
        QString path, runPath;
    };
    std::vector<Binary> binaries = {{installed.filePath("bin/Vexel"), "$ORIGIN/../lib/vexel"}};
    for (const QString& library : libraries) binaries.push_back({installed.filePath("lib/vexel/" + library), "$ORIGIN"});
    for (const Binary& binary : binaries) {
        const QString dynamic = run("readelf", {"-d", "-W", binary.path});
        EXPECT_TRUE(dynamic.contains("(RUNPATH)") && dynamic.contains("Library runpath: [" + binary.runPath + "]"))
            << binary.path.toStdString() << ":\n" << dynamic.toStdString();
        const QString sections = run("readelf", {"-S", "-W", binary.path});
        EXPECT_FALSE(sections.contains(".symtab") || sections.contains(".debug_")) << binary.path.toStdString() << " is not stripped";
    }

    // The desktop entry and the metainfo as the desktop's tools read them (the validators need no network).
    const QString desktopEntry = installed.filePath("share/applications/vexel.desktop");
    const QString metainfo = installed.filePath("share/metainfo/com.quorvane.Vexel.metainfo.xml");
    int code = -1;
    const QString entryReport = run("desktop-file-validate", {desktopEntry}, &code);
    EXPECT_EQ(code, 0) << entryReport.toStdString();
    EXPECT_TRUE(entryReport.trimmed().isEmpty()) << entryReport.toStdString();
    const QString metainfoReport = run("appstreamcli", {"validate", "--no-net", "--explain", metainfo}, &code);
    EXPECT_EQ(code, 0) << metainfoReport.toStdString();
    QFile metainfoFile(metainfo);
    ASSERT_TRUE(metainfoFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(metainfoFile.readAll().contains("<launchable type=\"desktop-id\">vexel.desktop</launchable>"));
    QSettings entry(desktopEntry, QSettings::IniFormat);
    entry.beginGroup("Desktop Entry");
    EXPECT_EQ(entry.value("Exec").toString(), "Vexel %F");
    EXPECT_EQ(entry.value("Icon").toString(), "vexel");
    EXPECT_EQ(entry.value("Type").toString(), "Application");
    const QString windowClass = entry.value("StartupWMClass").toString();
    EXPECT_FALSE(windowClass.isEmpty());
    QFile raw(desktopEntry);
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
    std::optional<FoundWindow> window;
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (!window && Clock::now() < deadline && vexel.state() == QProcess::Running) {
        window = findWindow(vexel.processId(), QSize(1170, 609));
        if (!window) vexel.waitForFinished(100);
    }
    EXPECT_TRUE(window) << "the installed program opened its window";
    if (window) {
        EXPECT_EQ(windowClassOf(window->id), windowClass) << "docks group the window under its desktop entry";
    }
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
    int installedPresets = 0, withPreviews = 0;
    db->read([&](HZXDatabaseTransaction& t) {
        for (const std::string& key : t.allKeys(kHZXCollectionPatches)) {
            const auto patch = t.objectForKey<Patch>(key, kHZXCollectionPatches);
            if (!patch || patch->presetPackID() != pack->packID()) continue;
            ++installedPresets;
            const QString preview = home + "/data/com.Quorvane.Vexel/patchData/" + QString::fromStdString(key) + "/previews/mainOut.jpg";
            withPreviews += QFileInfo::exists(preview);
        }
    });
    EXPECT_EQ(installedPresets, shipped) << "every factory preset is in the library after the first launch";
    EXPECT_EQ(withPreviews, shipped) << "with its preview";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
