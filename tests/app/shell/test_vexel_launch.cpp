// Starts the built program (bin/Vexel) with its own home, settings and data folders, waits for its synth
// window to be mapped, screenshots it, ends it with SIGTERM (the same shutdown as closing the window) and
// checks what it saved: the window frame and the working patch's rack in the library database. Then it
// starts the program again and checks that the window comes back where it was left.
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXDatabaseKeys.h"
#include "engine/model/library/HZXDatabaseTransaction.h"
#include "tests/app/shell/VexelWindowFinder.h"
#include "tests/support/VexelScreenshots.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

class VexelLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        program = QCoreApplication::applicationDirPath() + QStringLiteral("/Vexel");
        ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
        QDir(home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    // Starts the program and waits for its window; the window's frame.
    FoundWindow start(QProcess& process, const QStringList& arguments = {}) {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted(30000));
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        splashSeen = false;
        while (Clock::now() < deadline && process.state() == QProcess::Running) {
            if (findWindow(process.processId(), QSize(380, 195))) splashSeen = true;
            if (auto window = findWindow(process.processId(), QSize(1170, 609))) return *window;
            process.waitForFinished(100);  // returns at once while the program runs on
        }
        ADD_FAILURE() << "the synth window did not appear";
        return {};
    }

    void stop(QProcess& process) {
        ::kill(pid_t(process.processId()), SIGTERM);
        ASSERT_TRUE(process.waitForFinished(60000)) << "the program did not end after SIGTERM";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    // Once the splash has come and gone and the window has drawn: two grabs in a row alike outside the
    // preview. A loaded machine can map the window well before it paints it or shows the splash, so a
    // window whose title bar is still black never counts as drawn (until it paints, an unpainted window
    // keeps what the splash left on the screen, which is not plain black).
    static QImage cover(QImage image) {
        QPainter(&image).fillRect(QRect(1170 - 13 - 352, 26, 352, 264), Qt::gray);
        return image;
    }
    QImage settledShot(QProcess& vexel, const FoundWindow& window) {
        const auto grab = [&] {
            return QGuiApplication::primaryScreen()->grabWindow(window.id).toImage().convertToFormat(QImage::Format_RGB32);
        };
        QImage shot;
        QImage previous;
        const auto drawn = [](const QImage& image) {
            if (image.width() <= 10 || image.height() <= 10 || image.pixel(10, 10) == qRgb(0, 0, 0)) return false;
            const QRgb first = image.pixel(0, 0);
            for (int y = 0; y < image.height(); y += 7)
                for (int x = 0; x < image.width(); x += 7)
                    if (image.pixel(x, y) != first) return true;
            return false;
        };
        const auto deadline = Clock::now() + std::chrono::seconds(120);
        while (Clock::now() < deadline && vexel.state() == QProcess::Running) {
            vexel.waitForFinished(50);
            if (findWindow(vexel.processId(), QSize(380, 195))) {  // the splash still shows
                splashSeen = true;
                previous = QImage();
                continue;
            }
            if (!splashSeen) continue;
            shot = grab();
            if (!drawn(shot)) continue;
            if (!previous.isNull() && cover(shot) == cover(previous)) break;
            previous = shot;
        }
        EXPECT_TRUE(splashSeen) << "the splash never showed";
        return shot;
    }

    QSettings settings() const {
        return QSettings(home.filePath(QStringLiteral("config/Quorvane/Vexel.conf")), QSettings::IniFormat);
    }

    static QString temporaryTemplate() {
        const QString root = QString::fromLocal8Bit(qgetenv("VEXEL_TEST_TMP"));
        if (root.isEmpty()) return QDir::tempPath() + QStringLiteral("/vexel-launch-XXXXXX");
        QDir().mkpath(root);
        return root + QStringLiteral("/vexel-launch-XXXXXX");
    }

    QTemporaryDir home{temporaryTemplate()};
    bool splashSeen = false;
    QString program;
    QProcessEnvironment environment;
};

TEST_F(VexelLaunch, opensOnTheWorkingPatchAndClosesLosingNothing) {
    QProcess vexel;
    const FoundWindow window = start(vexel);
    ASSERT_NE(window.id, 0u);

    const QImage shot = settledShot(vexel, window);
    ASSERT_EQ(shot.size(), QSize(1170, 609));
    // The preview shows moving frames: it is covered before the comparison, and written as taken beside.
    QDir().mkpath(QStringLiteral(VEXEL_SCREENSHOT_DIR));
    shot.save(QStringLiteral(VEXEL_SCREENSHOT_DIR "/vexel_window_live.png"));
    const QImage covered = cover(shot);
    VexelScreenshots::checkSheet(QStringLiteral("vexel_window"), VexelScreenshots::renderSheet({{"synth window, preview covered", covered}}),
                                 QStringLiteral("tests/app/shell/reference"));

    stop(vexel);
    const QRect frame = settings().value(QStringLiteral("main_window_frame")).toRect();
    EXPECT_EQ(frame.size(), QSize(1170, 609));
    const QString database = home.filePath(QStringLiteral("data/com.Quorvane.Vexel/Vexel.storedata"));
    ASSERT_TRUE(QFileInfo::exists(database));
    auto db = HZXDatabase::databaseWithURL(database);
    ASSERT_TRUE(db && db->isOpen());
    std::size_t racks = 0;
    db->write([&](HZXDatabaseTransaction& t) { racks = t.allKeys(kHZXCollectionRacks).size(); });
    EXPECT_EQ(racks, 1u) << "the rack with the working patch is stored";
    db.reset();

    // Moved elsewhere, the window comes back there, on the panel it was left on (the knobs, then the cables).
    for (int panel : {1, 2}) {
        {
            QSettings stored = settings();
            stored.setValue(QStringLiteral("main_window_frame"), QRect(100, 80, 1170, 609));
            stored.setValue(QStringLiteral("CurrentPanel"), panel);
        }
        QProcess again;
        const FoundWindow second = start(again);
        EXPECT_EQ(second.geometry.topLeft(), QPoint(100, 80));
        const QImage panelShot = settledShot(again, second);
        const QString name = panel == 1 ? QStringLiteral("vexel_window_knobs") : QStringLiteral("vexel_window_patch");
        panelShot.save(QStringLiteral(VEXEL_SCREENSHOT_DIR "/") + name + QStringLiteral("_live.png"));
        VexelScreenshots::checkSheet(name, VexelScreenshots::renderSheet({{name, cover(panelShot)}}),
                                     QStringLiteral("tests/app/shell/reference"));
        stop(again);
        EXPECT_EQ(settings().value(QStringLiteral("CurrentPanel")).toInt(), panel);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
