// A call posted to another thread through QRVNPostedCall: it runs there, and what it captured, written by
// the poster just before posting, is seen whole by it. Under the thread sanitizer the hand-off through
// Qt's (uninstrumented) event queue is stated to it, so nothing here is reported.

#include "foundation/utils/QRVNPostedCall.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

TEST(PostedCall, runsOnTheReceiversThreadWithWhatThePosterWroteBeforePosting)
{
    int argc = 1;
    char name[] = "posted_call_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    // The poster is already running when it writes and posts, so starting it orders nothing.
    std::mutex mutex;
    std::condition_variable go;
    bool started = false;
    bool ran = false;
    std::string seen;
    QThread* ranOn = nullptr;
    std::thread poster([&] {
        {
            std::unique_lock lock(mutex);
            go.wait(lock, [&] { return started; });
        }
        auto payload = std::make_unique<std::string>(64, 'v');  // written here, read and freed on the main thread
        (*payload)[0] = 'w';
        QRVNPostedCall::post(&application, [&, payload = std::shared_ptr<std::string>(std::move(payload))] {
            seen = *payload;
            ranOn = QThread::currentThread();
            ran = true;
        });
    });
    {
        std::lock_guard lock(mutex);
        started = true;
    }
    go.notify_one();

    const QDeadlineTimer deadline(30000);
    while (!ran && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    poster.join();
    ASSERT_TRUE(ran) << "the posted call did not run within 30 s";
    EXPECT_EQ(ranOn, application.thread());
    EXPECT_EQ(seen, "w" + std::string(63, 'v'));
}

} // namespace
