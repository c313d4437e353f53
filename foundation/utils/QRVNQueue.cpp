#include "foundation/utils/QRVNQueue.h"

#include "foundation/utils/QRVNFatal.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {
thread_local const QRVNQueueSpecifics* currentSpecifics = nullptr;
thread_local QRVNThreadWait* currentWait = nullptr;
QRVNThreadWait guiWait;

std::mutex& recycledWaitsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Deliberately never destroyed: records may be read by other threads up to the process's end.
std::vector<QRVNThreadWait*>& recycledWaits()
{
    static auto* recycled = new std::vector<QRVNThreadWait*>;
    return *recycled;
}

// Longer chains of threads waiting on each other are not followed (no such chain exists in the system).
constexpr int maximumWaitChain = 64;
}

void QRVNQueueSpecifics::set(const void* key, const void* value)
{
    std::lock_guard lock(mutex_);
    auto it = std::find_if(values_.begin(), values_.end(), [key](const auto& entry) { return entry.first == key; });
    if (it != values_.end()) {
        it->second = value;
        return;
    }
    values_.emplace_back(key, value);
}

const void* QRVNQueueSpecifics::get(const void* key) const
{
    std::lock_guard lock(mutex_);
    for (const auto& [entryKey, value] : values_) {
        if (entryKey == key)
            return value;
    }
    return nullptr;
}

QRVNThreadWait* QRVNThreadWait::acquire()
{
    std::lock_guard lock(recycledWaitsMutex());
    std::vector<QRVNThreadWait*>& recycled = recycledWaits();
    if (recycled.empty())
        return new QRVNThreadWait;
    QRVNThreadWait* record = recycled.back();
    recycled.pop_back();
    return record;
}

void QRVNThreadWait::recycle(QRVNThreadWait* record)
{
    record->waitingOn.store(nullptr);
    std::lock_guard lock(recycledWaitsMutex());
    recycledWaits().push_back(record);
}

QRVNQueue::QRVNQueue(std::string label)
    : label_(std::move(label)), specifics_(std::make_shared<QRVNQueueSpecifics>())
{
}

QRVNQueue::~QRVNQueue() = default;

const QRVNQueueSpecifics* QRVNQueue::currentThreadSpecifics()
{
    return currentSpecifics;
}

void QRVNQueue::setCurrentThreadSpecifics(const QRVNQueueSpecifics* specifics, QRVNThreadWait* wait)
{
    currentSpecifics = specifics;
    currentWait = wait;
}

QRVNThreadWait* QRVNQueue::guiThreadWait()
{
    return &guiWait;
}

QRVNThreadWait* QRVNQueue::beginSyncWait(const char* what) const
{
    QRVNThreadWait* caller = currentWait;
    if (!caller) {
        const QCoreApplication* application = QCoreApplication::instance();
        if (application && QThread::currentThread() == application->thread())
            caller = &guiWait;
    }
    if (!caller)
        return nullptr; // a thread no queue owns: nothing can be waiting on it

    // A waiter's record is cleared by the queue that serves it before that queue runs its next task, so a
    // link seen here is a wait still in progress.
    const QRVNThreadWait* link = tasksThreadWait();
    for (int hops = 0; link && hops < maximumWaitChain; ++hops) {
        if (link == caller) {
            QRVNFatal("queue \"%s\": %s while that queue is itself waiting, directly or through other "
                      "queues, on the calling thread; they would wait for each other forever",
                      label().c_str(), what);
        }
        link = link->waitingOn.load();
    }
    caller->waitingOn.store(tasksThreadWait());
    return caller;
}

void QRVNQueue::endSyncWait(QRVNThreadWait* caller)
{
    if (caller)
        caller->waitingOn.store(nullptr);
}
