// Serial queues, the main queue on the Qt GUI thread, the main-queue marker, and the loud failure of a
// synchronous submission from a queue's own thread.

#include "foundation/utils/QRVNDispatch.h"
#include "foundation/utils/QRVNMainQueue.h"
#include "foundation/utils/QRVNSerialQueue.h"
#include "ThreadBlocked.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs the Qt event loop on the main thread until done() holds or a generous deadline passes.
template <class Done>
bool processEventsUntil(Done done)
{
    // A steady clock, so a change of the system time cannot shorten or stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // The condition is tested before the deadline, so work that is already done returns true
    // without turning the event loop.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The 10 ms limit ends a turn even when events keep coming, so the condition and the
        // deadline are checked again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST(SerialQueue, runsAsynchronousTasksInSubmissionOrderOnOneThread)
{
    auto dispatch = QRVNDispatch::dispatchWithSerialQueue("Order Queue");
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 100; ++i) {
        // The index is captured by value because the loop moves on before the task runs. The
        // vectors are captured by reference and need no lock: one thread fills them, and the test
        // reads them only after the synchronous call below.
        dispatch->dispatchAsyncToQueue([&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    }
    // An empty synchronous task acts as a barrier: it runs behind the 100 tasks already queued, so
    // they are finished when it returns.
    dispatch->dispatchSyncToQueue([] {});
    // Stops on a wrong size, because the checks below index the vector and call front().
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    for (const auto& id : threads)
        EXPECT_EQ(id, threads.front());
    EXPECT_NE(threads.front(), std::this_thread::get_id());
}

TEST(SerialQueue, syncReturnsOnlyAfterTheTaskAndEarlierTasksRan)
{
    auto dispatch = QRVNDispatch::dispatchWithSerialQueue("Sync Queue");
    std::atomic<int> steps{0};
    dispatch->dispatchAsyncToQueue([&] {
        // The pause makes it likely that the synchronous task is submitted while this one still
        // runs, so overtaking would show as a 0.
        std::this_thread::sleep_for(20ms);
        steps = 1;
    });
    // Starts at -1 to tell a task that never ran from one that ran too early and saw 0.
    int seenBySync = -1;
    dispatch->dispatchSyncToQueue([&] { seenBySync = steps.load(); steps = 2; });
    EXPECT_EQ(seenBySync, 1);
    EXPECT_EQ(steps.load(), 2);
}

TEST(SerialQueue, syncFromATaskOnAnotherWrappedQueueCompletes)
{
    auto render = QRVNDispatch::dispatchWithSerialQueue("Render Queue");
    auto other = QRVNDispatch::dispatchWithSerialQueue("Other Queue");
    bool inner = false;
    // The test thread waits for the render queue, which waits for the other queue. The chain has
    // no cycle, so it must not be taken for a deadlock.
    render->dispatchSyncToQueue([&] { other->dispatchSyncToQueue([&] { inner = true; }); });
    EXPECT_TRUE(inner);
}

TEST(SerialQueue, exceptionOfASyncTaskReachesTheCallerAndTheQueueGoesOn)
{
    auto dispatch = QRVNDispatch::dispatchWithSerialQueue("Throwing Queue");
    EXPECT_THROW(dispatch->dispatchSyncToQueue([] { throw std::runtime_error("bad patch"); }), std::runtime_error);
    // Nobody waits for this task, so its exception has no caller to go to. It must be stopped on
    // the queue's thread: leaving the thread function would call std::terminate.
    dispatch->dispatchAsyncToQueue([] { throw std::runtime_error("lost in the background"); });
    bool ranAfter = false;
    // Runs behind the throwing task, so its success shows that the worker survived.
    dispatch->dispatchSyncToQueue([&] { ranAfter = true; });
    EXPECT_TRUE(ranAfter);
}

TEST(SerialQueue, releasingTheQueueRunsTheTasksAlreadySubmitted)
{
    // Declared outside the block so that it outlives the queue, whose destructor is still running
    // the tasks that count it up.
    std::atomic<int> ran{0};
    {
        auto queue = QRVNSerialQueue::create("Draining Queue");
        for (int i = 0; i < 10; ++i)
            queue->dispatchAsync([&] { std::this_thread::sleep_for(1ms); ++ran; });
    }
    EXPECT_EQ(ran.load(), 10);
}

TEST(SerialQueue, lastOwnerMayReleaseTheQueueFromItsOwnTask)
{
    auto queue = QRVNSerialQueue::create("Self-releasing Queue");
    std::atomic<bool> mainReleased{false};
    std::atomic<bool> released{false};
    // The lambda's captures are const, so the queue pointer sits behind a second shared pointer,
    // through which the task can still reset it.
    auto holder = std::make_shared<std::shared_ptr<QRVNSerialQueue>>(queue);
    queue->dispatchAsync([holder, &mainReleased, &released] {
        // Waits until the test has dropped its own reference; otherwise the reset below would not
        // be the last release.
        while (!mainReleased)
            std::this_thread::yield();
        holder->reset(); // the last owner: the queue is destroyed on its own thread
        // Written through the closure after the queue is gone, so the running task must stay alive
        // through the queue's destruction.
        released = true;
    });
    queue.reset();
    // Set only after queue.reset(), which leaves the holder as the sole owner.
    mainReleased = true;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!released && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(released);
}

TEST(DispatchDeathTest, syncToTheWrappedQueueFromItsOwnTaskFailsLoudlyInsteadOfHanging)
{
    // The statement runs in a child process, so its abort does not end the test run. The text is a
    // regular expression matched against what the child wrote to stderr.
    EXPECT_DEATH(
        {
            auto dispatch = QRVNDispatch::dispatchWithSerialQueue("Render Queue");
            dispatch->dispatchSyncToQueue([&] { dispatch->dispatchSyncToQueue([] {}); });
        },
        "dispatchSyncToQueue was called from a task running on its own queue \"Render Queue\"");
}

TEST(DispatchDeathTest, syncToASerialQueueFromItsOwnThreadFailsLoudly)
{
    // The queue is used without a dispatch handle, so the check and message are those of the queue
    // itself.
    EXPECT_DEATH(
        {
            auto queue = QRVNSerialQueue::create("Bare Queue");
            queue->dispatchSync([&] { queue->dispatchSync([] {}); });
        },
        "queue \"Bare Queue\": a synchronous task was submitted from a task already running on the same queue");
}

TEST(DispatchDeathTest, syncToTheMainQueueFromTheMainThreadFailsLoudlyWhenNotMarked)
{
    EXPECT_DEATH(
        {
            QRVNDispatch::setMainQueue(std::make_shared<QRVNMainQueue>());
            QRVNDispatch::dispatchSyncToMainQueue([] {});
        },
        "dispatchSyncToMainQueue was called on the main queue before QRVNDispatch::markMainQueue");
}

// The test thread waits for render, render waits for capture, and capture then submits to render.
// Neither queue submits to itself, so the failure depends on following who waits for whom.
TEST(DispatchDeathTest, cycleOfSynchronousSubmissionsBetweenTwoQueuesFailsLoudly)
{
    EXPECT_DEATH(
        {
            auto render = QRVNDispatch::dispatchWithSerialQueue("Render Queue");
            auto capture = QRVNDispatch::dispatchWithSerialQueue("Capture Queue");
            render->dispatchSyncToQueue([&] {
                capture->dispatchSyncToQueue([&] { render->dispatchSyncToQueue([] {}); });
            });
        },
        "queue \"Render Queue\": a synchronous task was submitted while that queue is itself waiting");
}

// The marked main thread is blocked in the render submission and cannot turn its event loop, so
// the render task's call could never be served. The message names the main queue because it is the
// one being submitted to while waiting.
TEST(DispatchDeathTest, renderTaskWaitingOnTheMainThreadThatWaitsOnItFailsLoudly)
{
    EXPECT_DEATH(
        {
            QRVNDispatch::setMainQueue(std::make_shared<QRVNMainQueue>());
            QRVNDispatch::markMainQueue();
            auto render = QRVNDispatch::dispatchWithSerialQueue("Render Queue");
            render->dispatchSyncToQueue([] { QRVNDispatch::dispatchSyncToMainQueue([] {}); });
        },
        "queue \"Main Queue\": a synchronous task was submitted while that queue is itself waiting");
}

// Two flags force one order: the capture task starts first, the render task queues behind it and
// falls asleep, and only then does the capture task release the render queue. Releasing earlier
// could miss the wait that closes the cycle.
TEST(DispatchDeathTest, releasingAQueueWhoseTaskWaitsOnTheReleasingThreadFailsLoudly)
{
    EXPECT_DEATH(
        {
            auto capture = QRVNSerialQueue::create("Capture Queue");
            auto render = std::make_unique<QRVNSerialQueue>("Render Queue");
            std::atomic<pid_t> renderThread{0};
            std::atomic<bool> captureBusy{false};
            // The capture queue is busy first, so the render task's synchronous submission waits behind it.
            capture->dispatchAsync([&] {
                // Tells the render task that the capture thread is occupied, so a submission made
                // from now on has to wait.
                captureBusy = true;
                while (renderThread == 0)
                    std::this_thread::yield();
                // Released only once the render thread is asleep inside its synchronous submission.
                if (!test_threads::waitUntilBlocked(renderThread))
                    std::abort();
                render.reset(); // joins the render thread, which waits on this one
            });
            render->dispatchAsync([&] {
                while (!captureBusy)
                    std::this_thread::yield();
                // Published just before the blocking call, so the capture task knows which thread
                // to watch.
                renderThread = test_threads::currentThreadId();
                capture->dispatchSync([] {});
            });
            // Waits for the capture task, which never returns: the release inside it ends the process.
            capture->dispatchSync([] {});
        },
        "queue \"Render Queue\": the queue was released \\(waiting for its last tasks\\) while that queue is "
        "itself waiting");
}

// The Qt GUI thread as the main queue.
class QtMainQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The main queue is shared by the whole process, so the earlier one is kept and put back
        // in TearDown. The new queue must be installed before it is marked, since marking applies
        // to the current main queue.
        saved_ = QRVNDispatch::mainQueue();
        QRVNDispatch::setMainQueue(std::make_shared<QRVNMainQueue>());
        QRVNDispatch::markMainQueue();
    }
    void TearDown() override { QRVNDispatch::setMainQueue(saved_); }

    std::shared_ptr<QRVNQueue> saved_;
};

TEST_F(QtMainQueue, syncOnTheMarkedMainThreadRunsInlineWithoutTheEventLoop)
{
    EXPECT_TRUE(QRVNDispatch::isOnMainQueue());
    bool ran = false;
    // No event loop runs here, so a task that was queued instead of run in place would never
    // finish.
    QRVNDispatch::dispatchSyncToMainQueue([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST_F(QtMainQueue, syncFromABackgroundThreadReturnsOnlyAfterTheMainThreadRanTheTask)
{
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    std::atomic<bool> returned{false};
    bool ranBeforeReturn = false;
    std::thread background([&] {
        EXPECT_FALSE(QRVNDispatch::isOnMainQueue());
        bool ran = false;
        QRVNDispatch::dispatchSyncToMainQueue([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
        // Copied right after the call returns, so it tells whether the task had already run by
        // then.
        ranBeforeReturn = ran;
        returned = true;
    });
    // The main thread has to turn its event loop for the background call to finish; joining first
    // would leave each thread waiting for the other.
    EXPECT_TRUE(processEventsUntil([&] { return returned.load(); }));
    background.join();
    EXPECT_TRUE(ranBeforeReturn);
    EXPECT_EQ(ranOn, mainThread);
}

TEST_F(QtMainQueue, aTaskOnAWrappedQueueIsNotTakenForMainQueueCode)
{
    auto render = QRVNDispatch::dispatchWithSerialQueue("Render Queue");
    std::atomic<bool> done{false};
    // Starts as true, so the false expected below has to come from the task.
    bool onMain = true;
    std::thread::id ranOn;
    render->dispatchAsyncToQueue([&] {
        onMain = QRVNDispatch::isOnMainQueue();
        // Called from the render queue's thread, so the task has to travel to the test thread,
        // which serves it in the event loop below.
        QRVNDispatch::dispatchSyncToMainQueue([&] { ranOn = std::this_thread::get_id(); });
        done = true;
    });
    EXPECT_TRUE(processEventsUntil([&] { return done.load(); }));
    EXPECT_FALSE(onMain);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(QtMainQueue, asyncTasksRunInOrderWhenTheEventLoopTurns)
{
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        QRVNDispatch::dispatchAsyncToMainQueue([&order, i] { order.push_back(i); });
    // Nothing has run yet: an asynchronous task is queued even when it is submitted from the main
    // thread itself.
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(processEventsUntil([&] { return order.size() == 5; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A serial queue standing in for the main queue: the marker logic without Qt's event loop.
class InjectedMainQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = QRVNDispatch::mainQueue();
        main_ = QRVNSerialQueue::create("Test Main Queue");
        QRVNDispatch::setMainQueue(main_);
        QRVNDispatch::markMainQueue();
    }
    void TearDown() override
    {
        // Puts the earlier queue back before main_ is released, so the shared setting does not
        // keep the test queue alive past the test.
        QRVNDispatch::setMainQueue(saved_);
        main_.reset();
    }

    std::shared_ptr<QRVNQueue> saved_;
    std::shared_ptr<QRVNSerialQueue> main_;
};

TEST_F(InjectedMainQueue, syncFromTheMarkedQueueRunsInlineAndFromElsewhereOnTheMainQueue)
{
    // The test thread only installed and marked the queue; main-queue code is what runs in the
    // queue's own tasks.
    EXPECT_FALSE(QRVNDispatch::isOnMainQueue());
    std::thread::id mainThread;
    // The queue is idle apart from this task, which is used to learn the id of its thread.
    main_->dispatchSync([&] { mainThread = std::this_thread::get_id(); });

    std::thread::id ranOn;
    QRVNDispatch::dispatchSyncToMainQueue([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, mainThread);

    // From the main queue itself: inline, nested inside the running task (no deadlock).
    bool nestedRan = false;
    bool onMain = false;
    main_->dispatchSync([&] {
        onMain = QRVNDispatch::isOnMainQueue();
        QRVNDispatch::dispatchSyncToMainQueue([&] { nestedRan = true; });
    });
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(nestedRan);
}

TEST_F(InjectedMainQueue, wrappingTheMainQueueTagsItAsOtherThanMain)
{
    // A handle made on a queue replaces that queue's tag: tasks on it are no longer main-queue code.
    auto other = QRVNSerialQueue::create("Wrapped Queue");
    // Constructing the handle is what tags the queue, so the task below reports that it is not on
    // the main queue.
    QRVNDispatch wrapped(other);
    bool onMain = true;
    wrapped.dispatchSyncToQueue([&] { onMain = QRVNDispatch::isOnMainQueue(); });
    EXPECT_FALSE(onMain);
    // Pointing an existing handle at another queue leaves that queue's tag alone, so main_ still
    // counts as the main queue.
    wrapped.setQueue(main_);
    wrapped.dispatchSyncToQueue([&] { onMain = QRVNDispatch::isOnMainQueue(); });
    EXPECT_TRUE(onMain) << "setQueue must not tag the new queue";
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before any test turns the event loop, and is created on the thread that runs the
    // tests, which makes that thread Qt's main thread.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Runs each death test by starting the program anew instead of continuing in a bare fork,
    // which would carry over only the calling thread. Set after InitGoogleTest, so it also
    // overrides a style given on the command line.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
