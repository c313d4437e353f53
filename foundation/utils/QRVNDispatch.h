#pragma once
// A handle on one serial queue with synchronous and asynchronous submission, plus the process-wide main
// queue (the Qt GUI thread unless a test puts another queue there). The rack controller keeps its render
// queue in one; the patch, parameters and ports submit their work on the running graph through it.
// Any thread may call it; a synchronous submission from the queue's own thread ends the process with a
// message instead of waiting forever.

#include "foundation/utils/QRVNQueue.h"

#include <memory>
#include <string>

class QRVNDispatch {
public:
    // Keeps the queue and tags it with a value of its own under queue_id_key, never the main marker.
    explicit QRVNDispatch(std::shared_ptr<QRVNQueue> queue);
    // initWithQueue on a new serial queue with that label.
    static std::shared_ptr<QRVNDispatch> dispatchWithSerialQueue(std::string label);

    QRVNDispatch(const QRVNDispatch&) = delete;
    QRVNDispatch& operator=(const QRVNDispatch&) = delete;

    // Tags the main queue with is_on_main_queue_value under queue_id_key. Called once at launch, before
    // anything can call dispatchSyncToMainQueue.
    static void markMainQueue();
    // Runs the task at once on the calling thread when the current queue carries the main marker; otherwise
    // runs it on the main queue and waits. Returns after the task ran. Must not be called from a queue the
    // main thread is waiting on; called on an unmarked main queue it ends the process with a message.
    static void dispatchSyncToMainQueue(const QRVNTask& task);
    // Queues the task on the main queue and returns at once.
    static void dispatchAsyncToMainQueue(QRVNTask task);
    // Whether the current queue carries the main marker.
    static bool isOnMainQueue();

    // The main queue; a QRVNMainQueue on the Qt GUI thread unless one was set. Tests set another executor
    // (a QRVNSerialQueue) before markMainQueue to run main-queue logic without a display.
    static std::shared_ptr<QRVNQueue> mainQueue();
    static void setMainQueue(std::shared_ptr<QRVNQueue> queue);

    // Runs the task on the wrapped queue and waits for it. Called from a task already running on the
    // wrapped queue it would wait for itself: that ends the process with a message.
    void dispatchSyncToQueue(const QRVNTask& task);
    // Queues the task on the wrapped queue and returns at once.
    void dispatchAsyncToQueue(QRVNTask task);

    const std::shared_ptr<QRVNQueue>& queue() const { return queue_; }
    // Replaces the wrapped queue without tagging it.
    void setQueue(std::shared_ptr<QRVNQueue> queue) { queue_ = std::move(queue); }

    // The key under which queues are tagged and the marker of the main queue: only their addresses matter.
    static const char queue_id_key;
    static const char is_on_main_queue_value;

private:
    std::shared_ptr<QRVNQueue> queue_;
    const char ownQueueValue_ = 0;
};
