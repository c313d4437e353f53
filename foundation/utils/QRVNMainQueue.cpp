#include "foundation/utils/QRVNMainQueue.h"

#include "foundation/utils/QRVNFatal.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>

namespace {

QCoreApplication* requireApplication(const char* operation)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        QRVNFatal("main queue: %s needs a QCoreApplication, and none exists yet", operation);
    return application;
}

} // namespace

QRVNMainQueue::QRVNMainQueue() : QRVNQueue("Main Queue") {}

QRVNMainQueue::~QRVNMainQueue() = default;

void QRVNMainQueue::dispatchAsync(QRVNTask task)
{
    QCoreApplication* application = requireApplication("dispatchAsync");
    QMetaObject::invokeMethod(
        application,
        [task = std::move(task)] {
            try {
                task();
            } catch (const std::exception& error) {
                qCritical("Main queue: a task ended with an exception: %s", error.what());
            } catch (...) {
                qCritical("Main queue: a task ended with an unknown exception");
            }
        },
        Qt::QueuedConnection);
}

void QRVNMainQueue::dispatchSync(const QRVNTask& task)
{
    QCoreApplication* application = requireApplication("dispatchSync");
    if (isCurrent()) {
        QRVNFatal("main queue: a synchronous task was submitted from the main thread itself; "
                  "it would wait for itself forever");
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        application,
        [&task, &error] {
            try {
                task();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

bool QRVNMainQueue::isCurrent() const
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}
