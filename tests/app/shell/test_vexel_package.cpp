// Builds the Debian package as `make package` does (cpack -G DEB, into a temporary folder) and checks what a
// packager and apt see in it: the program, its private libraries under /usr/lib/vexel and nothing of ours
// straight in /usr/lib, the desktop entry, metainfo and icons; binaries stripped; the dependencies worked out
// from the libraries the program links, with the plugins it loads by name.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A program's output once it has ended; its exit code in `code`.
QString run(const QString& program, const QStringList& arguments, int* code, const QString& folder = QString()) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(600000);
    *code = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    return *code == 0 ? out : out + QString::fromLocal8Bit(process.readAllStandardError());
}

QString temporaryTemplate() {
    const QString root = QString::fromLocal8Bit(qgetenv("VEXEL_TEST_TMP"));
    const QString base = root.isEmpty() ? QDir::tempPath() : root;
    QDir().mkpath(base);
    return base + QStringLiteral("/vexel-package-XXXXXX");
}

TEST(VexelPackage, theDebianPackageHoldsTheInstallLayoutAndDeclaresItsDependencies) {
    QTemporaryDir root(temporaryTemplate());
    ASSERT_TRUE(root.isValid());
    int code = -1;
    const QString made = run(QStringLiteral(VEXEL_CPACK_COMMAND),
                             {"--config", QStringLiteral(VEXEL_BINARY_DIR "/CPackConfig.cmake"), "-G", "DEB", "-B", root.path()}, &code);
    ASSERT_EQ(code, 0) << made.toStdString();
    const QStringList packages = QDir(root.path()).entryList({"vexel_*.deb"}, QDir::Files);
    ASSERT_EQ(packages.size(), 1) << made.toStdString();
    const QString deb = root.filePath(packages.first());

    // The files, as dpkg-deb lists them: mode, owner, size, date and time, then the path, which may hold
    // spaces (the factory presets' packages are named as their patches are), and for a link " -> " its target.
    const QString listing = run("dpkg-deb", {"--contents", deb}, &code);
    ASSERT_EQ(code, 0) << listing.toStdString();
    const QRegularExpression entry(QStringLiteral("^\\S+\\s+\\S+\\s+\\d+\\s+\\S+\\s+\\S+\\s+(.+?)(?: -> .*)?$"));
    QStringList files;
    for (const QString& line : listing.split('\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = entry.match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        files << match.captured(1);
    }
    for (const char* expected : {"./usr/bin/Vexel", "./usr/lib/vexel/libHZXKit.so", "./usr/lib/vexel/libQRVNUtils.so",
                                 "./usr/share/vexel/HZXKitKernels/HZXFilterOutput.fsh", "./usr/share/applications/vexel.desktop",
                                 "./usr/share/metainfo/com.quorvane.Vexel.metainfo.xml", "./usr/share/icons/hicolor/16x16/apps/vexel.png",
                                 "./usr/share/icons/hicolor/512x512/apps/vexel.png", "./usr/share/icons/hicolor/scalable/apps/vexel.svg"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(expected))) << expected;
    for (const QString& file : files) {
        if (file.startsWith("./usr/lib/") && file != "./usr/lib/") {
            EXPECT_TRUE(file.startsWith("./usr/lib/vexel/")) << file.toStdString() << ": ours belong in /usr/lib/vexel";
        }
        EXPECT_TRUE(file.startsWith("./usr/")) << file.toStdString();
    }

    // Its control fields: the name apt installs it by, and dependencies from the linked libraries (Qt, the
    // C library) beside the plugins loaded by name; none of ours, which it carries.
    const QString name = run("dpkg-deb", {"--field", deb, "Package"}, &code).trimmed();
    EXPECT_EQ(name, "vexel");
    const QString depends = run("dpkg-deb", {"--field", deb, "Depends"}, &code);
    ASSERT_EQ(code, 0) << depends.toStdString();
    for (const char* dependency : {"libc6", "libqt6core6", "libqt6widgets6", "libqt6webenginecore6", "libsqlite3-0", "libpipewire-0.3-0",
                                   "qt6-qpa-plugins", "libgl1-mesa-dri"})
        EXPECT_TRUE(depends.contains(QString::fromLatin1(dependency))) << dependency << " in " << depends.toStdString();
    EXPECT_FALSE(depends.contains("HZXKit") || depends.contains("QRVN")) << depends.toStdString();

    // Unpacked, the program and its libraries are stripped.
    const QString unpacked = root.filePath("unpacked");
    run("dpkg-deb", {"--extract", deb, unpacked}, &code);
    ASSERT_EQ(code, 0);
    QStringList binaries = {unpacked + "/usr/bin/Vexel"};
    for (const QString& library : QDir(unpacked + "/usr/lib/vexel").entryList({"*.so*"}, QDir::Files))
        binaries << unpacked + "/usr/lib/vexel/" + library;
    for (const QString& binary : binaries) {
        const QString sections = run("readelf", {"-S", "-W", binary}, &code);
        ASSERT_EQ(code, 0) << sections.toStdString();
        EXPECT_FALSE(sections.contains(".symtab") || sections.contains(".debug_")) << binary.toStdString() << " is not stripped";
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
