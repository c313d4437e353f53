// Starts the built program (bin/Vexel) with its own home as a user does from a terminal, waits for its synth
// window and ends it with SIGTERM: what it wrote to the terminal holds what went wrong, not the start-up
// reports and progress lines of Qt, the web engine and its own libraries.
#include "tests/app/shell/ShellTestHome.h"
#include "tests/app/shell/VexelWindowFinder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

namespace {

using Clock = std::chrono::steady_clock;

TEST(VexelTerminal, aRunWritesOnlyWhatWentWrong) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Vexel");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
    QDir(home).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    environment.remove(QStringLiteral("SPDLOG_LEVEL"));
    QProcess vexel;
    vexel.setProcessEnvironment(environment);
    vexel.setProcessChannelMode(QProcess::MergedChannels);
    vexel.start(program);
    ASSERT_TRUE(vexel.waitForStarted(30000));
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    bool shown = false;
    while (!shown && Clock::now() < deadline && vexel.state() == QProcess::Running) {
        shown = findWindow(vexel.processId(), QSize(1170, 609)).has_value();
        vexel.waitForFinished(100);  // returns at once while the program runs on
    }
    ASSERT_TRUE(shown) << "the synth window did not appear";
    ::kill(pid_t(vexel.processId()), SIGTERM);
    ASSERT_TRUE(vexel.waitForFinished(60000));
    EXPECT_EQ(vexel.exitCode(), 0);
    const QString terminal = QString::fromLocal8Bit(vexel.readAll());
    for (const char* chatter : {"GL Type:", "Sandboxing disabled", "Init Parameters", "About to atomically copy", " INFO ", "[info]"})
        EXPECT_FALSE(terminal.contains(QString::fromLatin1(chatter))) << chatter << " in:\n" << terminal.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    const auto home = makeShellTestHome("vexel-terminal");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
