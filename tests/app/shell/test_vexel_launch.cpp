// Starts the built program (bin/Vexel) with its own home, settings and data folders, waits for its synth
// window to be mapped and, the first time, for the factory presets to be listed with their previews, screenshots it, ends it with SIGTERM (the same shutdown as closing the window) and
// checks what it saved: the window frame and the working patch's rack in the library database. Then it
// starts the program again and checks that the window comes back where it was left.
#include "engine/model/library/HZXDatabase.h"
#include "engine/model/library/HZXDatabaseKeys.h"
#include "engine/model/library/HZXDatabaseTransaction.h"
#include "tests/app/shell/VexelWindowFinder.h"
#include "tests/support/VexelScreenshots.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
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
        process.setProcessChannelMode(channels);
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
    // plain black window never counts as drawn; nor does one whose toolbar is still unpainted, since
    // without a compositor the splash's pixels stay on screen over the window until it paints them.
    static QImage cover(QImage image) {
        QPainter(&image).fillRect(QRect(1170 - 13 - 352, 26, 352, 264), Qt::gray);
        return image;
    }
    // For telling a settled window: also the LFOs' LEDs on the cables panel, which blink with the LFOs
    // for as long as the program runs (the reference comparison allows for them).
    static QImage coverMoving(QImage image) {
        image = cover(image);
        QPainter painter(&image);
        for (const QPoint led : {QPoint(790, 458), QPoint(997, 458), QPoint(1101, 458)})
            painter.fillRect(QRect(led - QPoint(15, 15), QSize(30, 30)), Qt::gray);
        return image;
    }
    // The first three rows of the browse list show their previews (each thumbnail more than one flat colour).
    static bool thumbnailsShown(const QImage& shot) {
        for (int row = 0; row < 3; ++row) {
            const QRect thumb(20, 129 + 45 * row, 44, 32);
            int lo = 255, hi = 0;
            for (int y = thumb.top(); y <= thumb.bottom(); y += 2)
                for (int x = thumb.left(); x <= thumb.right(); x += 2) {
                    const QRgb p = shot.pixel(x, y);
                    lo = std::min({lo, qRed(p), qGreen(p), qBlue(p)});
                    hi = std::max({hi, qRed(p), qGreen(p), qBlue(p)});
                }
            if (hi - lo < 24) return false;
        }
        return true;
    }
    // thumbnails: also wait until the browse list's first rows show their previews.
    QImage settledShot(QProcess& vexel, const FoundWindow& window, bool thumbnails = false) {
        const auto grab = [&] {
            return QGuiApplication::primaryScreen()->grabWindow(window.id).toImage().convertToFormat(QImage::Format_RGB32);
        };
        QImage shot;
        QImage previous;
        bool settled = false;
        const auto drawn = [](const QImage& image) {
            const QRect toolbar(0, 0, 700, 90);  // left of the preview, above where the splash sits
            const QRgb first = image.pixel(0, 0);
            for (int y = toolbar.top(); y <= toolbar.bottom(); y += 3)
                for (int x = toolbar.left(); x <= toolbar.right(); x += 3)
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
            if (thumbnails && !thumbnailsShown(shot)) {
                previous = QImage();
                continue;
            }
            if (!previous.isNull() && coverMoving(shot) == coverMoving(previous)) {
                settled = true;
                break;
            }
            previous = shot;
        }
        EXPECT_TRUE(splashSeen) << "the splash never showed";
        if (!settled && !previous.isNull() && previous.size() == shot.size()) {
            // Where the last two grabs still differed, to tell a window that keeps changing from a slow one.
            const QImage a = coverMoving(shot), b = coverMoving(previous);
            QRect changed;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x)
                    if (a.pixel(x, y) != b.pixel(x, y)) changed |= QRect(x, y, 1, 1);
            ADD_FAILURE() << "the window did not settle within 120 s; still changing in " << changed.x() << ","
                          << changed.y() << " " << changed.width() << "x" << changed.height();
        }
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

    // What the program writes: forwarded, or merged and kept for the test to read (readAll after it ended).
    QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels;
    QTemporaryDir home{temporaryTemplate()};
    bool splashSeen = false;
    QString program;
    QProcessEnvironment environment;
};

TEST_F(VexelLaunch, opensOnTheWorkingPatchAndClosesLosingNothing) {
    QProcess vexel;
    const FoundWindow window = start(vexel);
    ASSERT_NE(window.id, 0u);

    // A fresh home: the factory presets are listed on the browse panel, with their previews.
    const QImage shot = settledShot(vexel, window, true);
    ASSERT_EQ(shot.size(), QSize(1170, 609));
    EXPECT_TRUE(thumbnailsShown(shot)) << "the factory presets' previews in the list";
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

// A settings file that does not read (here 50 MB of it, which held the window up for half a minute) is kept aside
// whole before anything reads it, the program starts from its defaults and writes a fresh file, and says so.
TEST_F(VexelLaunch, aSettingsFileThatDoesNotReadIsKeptAsideAndTheDefaultsAreUsed) {
    QDir().mkpath(home.filePath(QStringLiteral("config/Quorvane")));
    const QString file = home.filePath(QStringLiteral("config/Quorvane/Vexel.conf"));
    {
        QFile garbage(file);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("\xff\xfe not settings [[[\n");
        ASSERT_TRUE(garbage.resize(50 << 20));
    }
    channels = QProcess::MergedChannels;
    QProcess vexel;
    ASSERT_NE(start(vexel).id, 0u);
    stop(vexel);
    const QString output = QString::fromLocal8Bit(vexel.readAll());
    const QFileInfo kept(home.filePath(QStringLiteral("config/Quorvane/Vexel.unreadable.conf")));
    ASSERT_TRUE(kept.exists()) << "the file that did not read is kept aside";
    EXPECT_EQ(kept.size(), qint64(50) << 20) << "whole";
    EXPECT_NE(output.indexOf(QStringLiteral("kept aside: %1").arg(kept.filePath())), -1) << output.toStdString();
    EXPECT_EQ(settings().status(), QSettings::NoError);
    EXPECT_EQ(settings().value(QStringLiteral("main_window_frame")).toRect().size(), QSize(1170, 609)) << "a fresh file";
}

// A regular file where a folder of the program belongs: the program says what is in the way and where, once, and
// runs on without that folder (nothing is kept there in this run); the library is not blamed for it.
TEST_F(VexelLaunch, aFileWhereAFolderBelongsIsNamedOnceAndTheProgramRunsOn) {
    struct Case {
        const char* what;
        QStringList inTheWay;  // below the data home
    };
    const Case cases[] = {
        {"the data folder", {QStringLiteral("com.Quorvane.Vexel")}},
        {"the remote-control folder", {QStringLiteral("com.Quorvane.Vexel/remoteControl")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(home.filePath(QStringLiteral("data"))).removeRecursively();
        QDir().mkpath(home.filePath(QStringLiteral("data/com.Quorvane.Vexel")));
        if (c.inTheWay.front() == QStringLiteral("com.Quorvane.Vexel")) QDir(home.filePath(QStringLiteral("data/com.Quorvane.Vexel"))).removeRecursively();
        for (const QString& path : c.inTheWay) {
            QFile file(home.filePath(QStringLiteral("data/") + path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("in the way");
        }
        channels = QProcess::MergedChannels;
        QProcess vexel;
        ASSERT_NE(start(vexel).id, 0u) << "the program runs on";
        stop(vexel);
        const QString output = QString::fromLocal8Bit(vexel.readAll());
        for (const QString& path : c.inTheWay) {
            const QString named = QStringLiteral("found a file instead (%1)").arg(home.filePath(QStringLiteral("data/") + path));
            EXPECT_EQ(output.count(named), 1) << "named once: " << path.toStdString() << "\n" << output.toStdString();
        }
        EXPECT_EQ(output.indexOf(QStringLiteral("write-ahead logging")), -1) << output.toStdString();
        EXPECT_EQ(output.indexOf(QStringLiteral("could not be opened")), -1) << "no library alert for a missing folder";
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
