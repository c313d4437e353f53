#include "foundation/utils/QRVNMainQueue.h"

#include "foundation/utils/QRVNFatal.h"
#include "foundation/utils/QRVNPostedCall.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

// Qt's event queue orders a posted call after everything its poster did; QRVNPostedCall states that order
// to the thread sanitizer, for the call and its captures.
template <class Body>
void post(QCoreApplication* application, Body&& body)
{
    QRVNPostedCall::post(application, std::forward<Body>(body));
}

// Set once a QCoreApplication has been seen: a missing application after that means the program is quitting.
std::atomic<bool> applicationWasSeen{false};

// The application to post to; null when it has gone away while the program quits. Without an application
// ever having existed, submitting is a programming error.
QCoreApplication* applicationFor(const char* operation)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application) {
        applicationWasSeen.store(true);
        return application;
    }
    if (!applicationWasSeen.load())
        QRVNFatal("main queue: %s needs a QCoreApplication, and none exists yet", operation);
    return nullptr;
}

} // namespace

QRVNMainQueue::QRVNMainQueue() : QRVNQueue("Main Queue")
{
    if (QCoreApplication::instance())
        applicationWasSeen.store(true);
}

QRVNMainQueue::~QRVNMainQueue() = default;

void QRVNMainQueue::dispatchAsync(QRVNTask task)
{
    QCoreApplication* application = applicationFor("dispatchAsync");
    if (!application) {
        qWarning("Main queue: the application has quit; a task submitted after it was dropped");
        return;
    }
    post(
        application,
        [task = std::move(task)] {
            try {
                task();
            } catch (const std::exception& error) {
                qCritical("Main queue: a task ended with an exception: %s", error.what());
            } catch (...) {
                qCritical("Main queue: a task ended with an unknown exception");
            }
        });
}

void QRVNMainQueue::dispatchSync(const QRVNTask& task)
{
    QCoreApplication* application = applicationFor("dispatchSync");
    if (!application) {
        qWarning("Main queue: the application has quit; a synchronous task submitted after it was dropped");
        return;
    }
    if (isCurrent()) {
        QRVNFatal("main queue: a synchronous task was submitted from the main thread itself; "
                  "it would wait for itself forever");
    }

    // The caller waits on its own completion (not on Qt's blocking connection). The delivery travels inside
    // the posted call: when the application goes away before running it, Qt deletes the call and the
    // delivery's destructor releases the caller instead of leaving it waiting forever.
    struct Completion {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool ran = false;
        std::exception_ptr error;
    };
    struct Delivery {
        Delivery(std::shared_ptr<Completion> shared, QRVNThreadWait* waiter)
            : completion(std::move(shared)), caller(waiter) {}
        Delivery(const Delivery&) = delete;
        Delivery& operator=(const Delivery&) = delete;

        std::shared_ptr<Completion> completion;
        QRVNThreadWait* caller;

        void finish(bool ran, std::exception_ptr error)
        {
            std::lock_guard lock(completion->mutex);
            if (completion->finished)
                return; // the caller has gone on; its wait record may already serve another wait
            endSyncWait(caller);
            completion->ran = ran;
            completion->error = std::move(error);
            completion->finished = true;
            completion->done.notify_one();
        }
        ~Delivery() { finish(false, nullptr); }
    };

    auto completion = std::make_shared<Completion>();
    auto delivery = std::make_shared<Delivery>(completion, beginSyncWait());
    post(
        application,
        [&task, delivery = std::move(delivery)] {
            std::exception_ptr error;
            try {
                task();
            } catch (...) {
                error = std::current_exception();
            }
            delivery->finish(true, std::move(error));
        });

    std::unique_lock lock(completion->mutex);
    completion->done.wait(lock, [&] { return completion->finished; });
    if (!completion->ran) {
        qWarning("Main queue: the application quit before a synchronous task could run; the task was dropped");
        return;
    }
    if (completion->error)
        std::rethrow_exception(completion->error);
}

bool QRVNMainQueue::isCurrent() const
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

QRVNThreadWait* QRVNMainQueue::tasksThreadWait() const
{
    return guiThreadWait();
}
