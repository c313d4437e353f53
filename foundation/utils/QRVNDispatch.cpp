/*
 * Routes tasks to a wrapped queue or to the process-wide main queue, and stops the process where a
 * synchronous wait could never end. Queues are recognised by the address stored under one shared
 * key. The main queue sits in a mutex-guarded slot and is created on first use. markMainQueue must
 * run before synchronous main-queue calls made on that queue, and again if another main queue is
 * set.
 */
#include "foundation/utils/QRVNDispatch.h"

#include "foundation/utils/QRVNFatal.h"
#include "foundation/utils/QRVNMainQueue.h"
#include "foundation/utils/QRVNSerialQueue.h"

#include <mutex>

// Both are zero, but as distinct objects they have distinct addresses, and comparisons use only
// those.
const char QRVNDispatch::queue_id_key = 0;
const char QRVNDispatch::is_on_main_queue_value = 0;

namespace {

// A function-local static is built on first use, so other static initialisers can call in early.
std::mutex& mainQueueMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Returns a reference into shared state; hold mainQueueMutex() for as long as it is used.
std::shared_ptr<QRVNQueue>& mainQueueSlot()
{
    static std::shared_ptr<QRVNQueue> queue;
    return queue;
}

} // namespace

QRVNDispatch::QRVNDispatch(std::shared_ptr<QRVNQueue> queue) : queue_(std::move(queue))
{
    // The tag is the address of this handle's own member, so it can never equal the main marker. A
    // handle made without a queue skips tagging.
    if (queue_)
        queue_->setSpecific(&queue_id_key, &ownQueueValue_);
}

std::shared_ptr<QRVNDispatch> QRVNDispatch::dispatchWithSerialQueue(std::string label)
{
    return std::make_shared<QRVNDispatch>(QRVNSerialQueue::create(std::move(label)));
}

std::shared_ptr<QRVNQueue> QRVNDispatch::mainQueue()
{
    // Covers both the check and the creation, so two threads making the first call get the same
    // queue. The returned copy keeps that queue alive even if setMainQueue replaces it afterwards.
    std::lock_guard lock(mainQueueMutex());
    std::shared_ptr<QRVNQueue>& queue = mainQueueSlot();
    if (!queue)
        queue = std::make_shared<QRVNMainQueue>();
    return queue;
}

void QRVNDispatch::setMainQueue(std::shared_ptr<QRVNQueue> queue)
{
    std::lock_guard lock(mainQueueMutex());
    mainQueueSlot() = std::move(queue);
}

void QRVNDispatch::markMainQueue()
{
    mainQueue()->setSpecific(&queue_id_key, &is_on_main_queue_value);
}

bool QRVNDispatch::isOnMainQueue()
{
    // A thread that one of our serial queues owns answers with that queue's tag; any other thread is on the
    // main queue only when the main queue's executor says so.
    if (const QRVNQueueSpecifics* specifics = QRVNQueue::currentThreadSpecifics())
        return specifics->get(&queue_id_key) == &is_on_main_queue_value;
    // Both conditions are needed: being on the main executor is not enough until markMainQueue has
    // tagged it.
    const std::shared_ptr<QRVNQueue> main = mainQueue();
    return main->isCurrent() && main->specific(&queue_id_key) == &is_on_main_queue_value;
}

void QRVNDispatch::dispatchSyncToMainQueue(const QRVNTask& task)
{
    // Waiting here for the queue this thread is already serving would deadlock, so the task runs
    // inline.
    if (isOnMainQueue()) {
        task();
        return;
    }
    const std::shared_ptr<QRVNQueue> main = mainQueue();
    // Reached on the main queue only when the marker is absent.
    if (main->isCurrent()) {
        QRVNFatal("QRVNDispatch::dispatchSyncToMainQueue was called on the main queue before "
                  "QRVNDispatch::markMainQueue; it would wait for itself forever");
    }
    main->dispatchSync(task);
}

void QRVNDispatch::dispatchAsyncToMainQueue(QRVNTask task)
{
    mainQueue()->dispatchAsync(std::move(task));
}

namespace {

void requireQueue(const std::shared_ptr<QRVNQueue>& queue, const char* operation)
{
    if (!queue)
        QRVNFatal("QRVNDispatch::%s was called on a handle without a queue", operation);
}

} // namespace

void QRVNDispatch::dispatchSyncToQueue(const QRVNTask& task)
{
    requireQueue(queue_, "dispatchSyncToQueue");
    // Unlike the main-queue version, a nested call is not run inline but ends the process.
    if (queue_->isCurrent()) {
        QRVNFatal("QRVNDispatch::dispatchSyncToQueue was called from a task running on its own queue \"%s\"; "
                  "it would wait for itself forever (use dispatchAsyncToQueue, or run the work directly)",
                  queue_->label().c_str());
    }
    queue_->dispatchSync(task);
}

void QRVNDispatch::dispatchAsyncToQueue(QRVNTask task)
{
    requireQueue(queue_, "dispatchAsyncToQueue");
    queue_->dispatchAsync(std::move(task));
}
