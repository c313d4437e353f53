// The main queue while the application quits: work submitted after the QCoreApplication is gone is dropped
// with a warning, and a thread waiting on a task the application never ran is released instead of hanging.

#include "foundation/utils/QRVNDispatch.h"
#include "foundation/utils/QRVNMainQueue.h"
#include "ThreadBlocked.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(MainQueueShutdown, waiterIsReleasedWhenTheApplicationQuitsBeforeRunningItsTask)
{
    int argc = 1;
    char name[] = "main_queue_shutdown_test";
    char* argv[] = {name, nullptr};
    auto application = std::make_unique<QCoreApplication>(argc, argv);
    auto main = std::make_shared<QRVNMainQueue>();

    std::atomic<bool> submitting{false};
    std::atomic<bool> returned{false};
    std::atomic<bool> ran{false};
    std::atomic<pid_t> videoInputThread{0};
    std::thread videoInput([&] {
        videoInputThread = test_threads::currentThreadId();
        submitting = true;
        main->dispatchSync([&] { ran = true; });
        returned = true;
    });
    while (!submitting)
        std::this_thread::yield();
    // The task is in the event queue once its thread sleeps inside the synchronous submission.
    ASSERT_TRUE(test_threads::waitUntilBlocked(videoInputThread));
    application.reset(); // quits without turning the event loop once more

    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!returned && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(returned) << "the waiting thread must not hang once the application is gone";
    videoInput.join();
    EXPECT_FALSE(ran);

    // After the application has gone, submissions are dropped rather than ending the program.
    bool late = false;
    main->dispatchAsync([&] { late = true; });
    main->dispatchSync([&] { late = true; });
    EXPECT_FALSE(late);
}

} // namespace
