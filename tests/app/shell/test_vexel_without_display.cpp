// Starts the built program (bin/Vexel) as `make run` does in a terminal with no desktop session: no display
// named, or one that is named but has no server. It says in one line what it needs and how to run it
// under xvfb-run, and ends with status 1, not with Qt's abort and a core dump.
#include "app/shell/VexelDisplayPlatform.h"
#include "tests/app/shell/ShellTestHome.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Runs the real program once per case and judges it by its exit and its two output channels. The
// checks that use ASSERT leave the whole test on failure, so later cases do not run then.
TEST(VexelWithoutDisplay, saysWhatItNeedsInOneLineAndEndsWithAFailure) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Vexel");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    struct Case {
        const char* what;
        const char* display;         // none: unset
        const char* waylandDisplay;  // none: unset
        const char* expected;
    };
    for (const Case& c : {Case{"no display at all", nullptr, nullptr, "Vexel needs an X11 or Wayland display"},
                          Case{"a display with no server", ":7391", nullptr, "Vexel could not open its display :7391"},
                          Case{"a Wayland session without XWayland", nullptr, "vexel-no-such-wayland", "Vexel runs on X11 (XWayland"}}) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child starts from the environment of whoever runs the tests, so the variables that
        // steer the display are cleared before the case adds its own. Without this, a developer's
        // desktop DISPLAY would let the first case find a server.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            environment.remove(QString::fromLatin1(name));
        if (c.display) environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        if (c.waylandDisplay) environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QString::fromLatin1(c.waylandDisplay));
        QProcess vexel;
        vexel.setProcessEnvironment(environment);
        vexel.start(program);
        ASSERT_TRUE(vexel.waitForFinished(120000)) << "the program did not end";
        // Checked along with the code below because QProcess gives a meaningful exit code only
        // after a normal exit.
        EXPECT_EQ(vexel.exitStatus(), QProcess::NormalExit) << "it ended on a signal (Qt's abort)";
        EXPECT_EQ(vexel.exitCode(), 1);
        const QString errors = QString::fromLocal8Bit(vexel.readAllStandardError());
        // Keeps the lines that contain "Vexel " with its trailing space, so other lines on stderr
        // do not fail the test. The size check must stay an ASSERT, since front() on an empty list
        // is undefined.
        const QStringList ours = errors.split(QLatin1Char('\n')).filter(QStringLiteral("Vexel "));
        ASSERT_EQ(ours.size(), 1) << errors.toStdString();
        EXPECT_TRUE(ours.front().startsWith(QString::fromLatin1(c.expected))) << ours.front().toStdString();
        EXPECT_TRUE(ours.front().contains(QStringLiteral("xvfb-run -a Vexel"))) << ours.front().toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(vexel.readAllStandardOutput()), QString());
    }
}

// Asks the decision function directly, without starting a process; a returned message means the
// start stops.
TEST(VexelWithoutDisplay, onlyAPlatformThatNeedsAMissingDisplayStopsTheStart) {
    struct Case {
        const char* chosen;
        const char* display;
        const char* waylandDisplay;
        bool stops;
    };
    // Empty strings count as unset, as the second case shows. With no platform chosen, "wayland-0"
    // alone still stops the start, while the same display with "wayland" chosen does not.
    for (const Case& c : {Case{nullptr, nullptr, nullptr, true}, Case{"", "", "", true}, Case{"xcb", nullptr, nullptr, true},
                          Case{nullptr, ":0", nullptr, false}, Case{"xcb", ":1", nullptr, false},
                          Case{nullptr, nullptr, "wayland-0", true}, Case{"wayland", nullptr, "wayland-0", false},
                          Case{"wayland", nullptr, nullptr, true}, Case{"offscreen", nullptr, nullptr, false},
                          Case{"vnc", nullptr, nullptr, false}}) {
        // Null pointers are printed as "-" because streaming a null char pointer is undefined.
        EXPECT_EQ(VexelDisplayPlatform::missingDisplayMessage(c.chosen, c.display, c.waylandDisplay).has_value(), c.stops)
            << (c.chosen ? c.chosen : "-") << " " << (c.display ? c.display : "-") << " " << (c.waylandDisplay ? c.waylandDisplay : "-");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto home = makeShellTestHome("vexel-no-display");
    // Must exist before the tests run, since applicationDirPath() needs an application object to
    // locate the program.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
