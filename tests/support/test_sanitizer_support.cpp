// What the sanitizer builds link into every test and the program (vexel_sanitizer_support). In the
// ThreadSanitizer build: a thread that has started a program still has its locks seen, so threads taking
// turns under a lock with it are not reported as racing (with the sanitizer's own clone taking QProcess's
// vfork-like start for a fork, they were). In the other builds the same steps simply run.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <mutex>
#include <thread>

namespace {

TEST(SanitizerSupport, threadsStillHandOverUnderALockAfterAProgramWasStarted)
{
    int argc = 1;
    char name[] = "test_sanitizer_support";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    // A program started and one that fails to start, as QProcess reports them.
    QProcess program;
    program.start(QStandardPaths::findExecutable("sh"), {"-c", "echo started; exit 3"});
    ASSERT_TRUE(program.waitForFinished(30000)) << program.errorString().toStdString();
    EXPECT_EQ(program.exitCode(), 3);
    EXPECT_EQ(program.readAllStandardOutput().trimmed().toStdString(), "started");
    QProcess missing;
    missing.start("/nonexistent/program", {});
    EXPECT_FALSE(missing.waitForStarted(30000));
    EXPECT_EQ(missing.error(), QProcess::FailedToStart);

    // This thread and others take turns with one counter under one lock.
    std::mutex mutex;
    long counter = 0;
    constexpr int kRounds = 8;
    constexpr int kTurns = 2000;
    for (int round = 0; round < kRounds; ++round) {
        std::thread other([&] {
            for (int turn = 0; turn < kTurns; ++turn) {
                std::lock_guard lock(mutex);
                ++counter;
            }
        });
        for (int turn = 0; turn < kTurns; ++turn) {
            std::lock_guard lock(mutex);
            ++counter;
        }
        other.join();
    }
    EXPECT_EQ(counter, 2L * kRounds * kTurns);
}

} // namespace
