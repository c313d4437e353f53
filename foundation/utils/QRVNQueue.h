#pragma once
// The executor behind QRVNDispatch: a serial queue that runs tasks one after another, in submission order,
// on one thread. Implementations: QRVNSerialQueue (our own thread) and QRVNMainQueue (the Qt GUI thread);
// tests may put either behind QRVNDispatch. Each queue carries queue-specific values under caller-chosen
// keys, looked up from the task that runs on it. Any thread may submit.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A unit of work: a callable without arguments or result.
using QRVNTask = std::function<void()>;

// Values stored on a queue under keys; only the addresses matter (they identify, nothing reads them).
class QRVNQueueSpecifics {
public:
    void set(const void* key, const void* value);
    const void* get(const void* key) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<const void*, const void*>> values_;
};

// What one thread is blocked on: the thread of the queue it waits for in a synchronous submission. The
// queues use it to turn a cycle of synchronous submissions (the main thread waiting on the render queue while
// a render task waits on the main queue) into a loud failure instead of a frozen program.
// Records are never freed, only recycled, so a chain of waits can be followed without holding any queue.
struct QRVNThreadWait {
    std::atomic<const QRVNThreadWait*> waitingOn{nullptr};

    static QRVNThreadWait* acquire();
    static void recycle(QRVNThreadWait* record);
};

class QRVNQueue {
public:
    explicit QRVNQueue(std::string label);
    virtual ~QRVNQueue();

    QRVNQueue(const QRVNQueue&) = delete;
    QRVNQueue& operator=(const QRVNQueue&) = delete;

    // Queues the task and returns at once; the queue runs it after every task submitted before it.
    virtual void dispatchAsync(QRVNTask task) = 0;
    // Runs the task on the queue and returns after it ran; an exception it throws reaches the caller.
    // Calling it from a task already running on this queue would wait forever: that ends the process.
    virtual void dispatchSync(const QRVNTask& task) = 0;
    // Whether the calling thread is this queue's thread right now.
    virtual bool isCurrent() const = 0;

    const std::string& label() const { return label_; }

    void setSpecific(const void* key, const void* value) { specifics_->set(key, value); }
    const void* specific(const void* key) const { return specifics_->get(key); }

    // The values of the queue whose worker is the calling thread, or null on a thread no serial queue owns
    // (the Qt GUI thread answers through QRVNMainQueue::isCurrent instead).
    static const QRVNQueueSpecifics* currentThreadSpecifics();

protected:
    static void setCurrentThreadSpecifics(const QRVNQueueSpecifics* specifics, QRVNThreadWait* wait);

    // The wait record of the thread that runs this queue's tasks.
    virtual QRVNThreadWait* tasksThreadWait() const = 0;
    // The wait record of the Qt GUI thread.
    static QRVNThreadWait* guiThreadWait();
    // Before a synchronous submission blocks: ends the process with a message when this queue's thread is,
    // directly or through other queues, waiting on the calling thread; otherwise records that the caller now
    // waits on this queue. Answers the caller's record (null for a thread no queue owns), to be passed to
    // endSyncWait by the task before it signals completion.
    // `what` names the blocking operation in that message.
    QRVNThreadWait* beginSyncWait(const char* what = "a synchronous task was submitted") const;
    static void endSyncWait(QRVNThreadWait* caller);
    const std::shared_ptr<QRVNQueueSpecifics>& specifics() const { return specifics_; }

private:
    std::string label_;
    std::shared_ptr<QRVNQueueSpecifics> specifics_;
};
