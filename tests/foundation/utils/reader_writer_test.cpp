// The readers-writer guard: concurrent reads, exclusive writes, submission order kept.

#include "foundation/utils/QRVNReaderWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(ReaderWriter, readsRunConcurrently)
{
    QRVNReaderWriter guard;
    std::atomic<int> inside{0};
    std::atomic<bool> sawBoth{false};
    auto reader = [&] {
        guard.read([&] {
            // The count is not lowered on leaving, so the reader that finishes first cannot hide
            // itself from the other.
            ++inside;
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            // Each reader stays inside until the other has entered. A guard that ran reads one by
            // one would hold the first here until the deadline, and sawBoth would stay false.
            while (inside.load() < 2 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            if (inside.load() == 2)
                sawBoth = true;
        });
    };
    std::thread a(reader);
    std::thread b(reader);
    a.join();
    b.join();
    EXPECT_TRUE(sawBoth) << "two reads must be able to run at the same time";
}

TEST(ReaderWriter, asyncWriteRunsBeforeAReadSubmittedAfterIt)
{
    QRVNReaderWriter guard("Capture Guard");
    int image = 0;
    guard.read([&] { EXPECT_EQ(image, 0); });
    guard.write([&] {
        // The delay gives a read that wrongly overtook the write time to see the old 0.
        std::this_thread::sleep_for(20ms);
        image = 1;
    });
    int seen = -1;
    // The read returns only after its task has run, so seen can be checked straight away.
    guard.read([&] { seen = image; });
    EXPECT_EQ(seen, 1);
}

TEST(ReaderWriter, writeWaitsForAReadSubmittedBeforeIt)
{
    QRVNReaderWriter guard;
    std::atomic<bool> readStarted{false};
    std::atomic<bool> readFinished{false};
    bool writeSawReadFinished = false;
    std::thread reader([&] {
        guard.read([&] {
            readStarted = true;
            std::this_thread::sleep_for(30ms);
            readFinished = true;
        });
    });
    // Without this wait the write could be submitted first, and the test would say nothing about
    // the order.
    while (!readStarted)
        std::this_thread::yield();
    guard.writeSync([&] { writeSawReadFinished = readFinished.load(); });
    reader.join();
    EXPECT_TRUE(writeSawReadFinished);
}

TEST(ReaderWriter, writesNeverOverlapAnyOtherTaskUnderLoad)
{
    QRVNReaderWriter guard;
    std::atomic<int> readers{0};
    std::atomic<int> writers{0};
    std::atomic<int> violations{0};
    // A plain int on purpose: only the guard protects it, so overlapping writes could lose an
    // increment and miss the final total.
    int value = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Of 300 consecutive values of i, exactly 100 satisfy this for each t, so four
                // threads submit 400 writes.
                if ((i + t) % 3 == 0) {
                    // The task uses the test's own locals, not i or t, because an asynchronous
                    // write may run after the iteration that queued it.
                    auto writeTask = [&] {
                        if (++writers != 1 || readers.load() != 0)
                            ++violations;
                        ++value;
                        --writers;
                    };
                    if (i % 2 == 0)
                        guard.write(writeTask);
                    else
                        guard.writeSync(writeTask);
                } else {
                    guard.read([&] {
                        ++readers;
                        if (writers.load() != 0)
                            ++violations;
                        --readers;
                    });
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Joining the threads does not finish their asynchronous writes. An empty synchronous write
    // queues behind them and returns once they are done, so the totals are final.
    guard.writeSync([] {});
    EXPECT_EQ(violations.load(), 0);
    EXPECT_EQ(value, 400);
}

TEST(ReaderWriter, pendingAsyncWritesRunBeforeTheGuardIsReleased)
{
    // Declared outside the guard's scope because the queued writes still refer to it while the
    // guard is being released.
    int value = 0;
    {
        QRVNReaderWriter guard;
        for (int i = 0; i < 10; ++i)
            guard.write([&] { ++value; });
    }
    EXPECT_EQ(value, 10);
}

TEST(ReaderWriter, asyncWriteFromInsideAReadRunsAfterIt)
{
    QRVNReaderWriter guard;
    int value = 0;
    // The inner write cannot start until the read around it ends; being asynchronous, it does not
    // make that read wait for it.
    guard.read([&] { guard.write([&] { value = 7; }); });
    guard.writeSync([] {});
    EXPECT_EQ(value, 7);
}

TEST(ReaderWriterDeathTest, syncWriteFromInsideAReadFailsLoudlyInsteadOfHanging)
{
    // A synchronous write here would wait for the very read that contains it. The guard is created
    // inside the statement so that it belongs to the child process expected to die.
    EXPECT_DEATH(
        {
            QRVNReaderWriter guard("Capture Guard");
            guard.read([&] { guard.writeSync([] {}); });
        },
        "QRVNReaderWriter \"Capture Guard\": writeSync was called from a task running under the same guard");
}

} // namespace
