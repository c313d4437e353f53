#include "foundation/utils/QRVNSerialQueue.h"

#include "foundation/utils/QRVNFatal.h"

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

// Shared by the queue object and its worker, so that the worker can finish the submitted tasks even when
// the last owner releases the queue from one of them.
struct QRVNSerialQueue::State {
    std::string label;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QRVNTask> tasks;
    bool stopping = false;
    QRVNThreadWait* workerWait = QRVNThreadWait::acquire(); // what the worker is blocked on, if anything

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() { QRVNThreadWait::recycle(workerWait); }
};

QRVNSerialQueue::QRVNSerialQueue(std::string label)
    : QRVNQueue(label), state_(std::make_shared<State>())
{
    state_->label = std::move(label);
    worker_ = std::thread(&QRVNSerialQueue::runWorker, state_, specifics());
}

QRVNSerialQueue::~QRVNSerialQueue()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_one();
    // Released from one of its own tasks: the worker finishes on its own, holding the state it needs.
    if (worker_.get_id() == std::this_thread::get_id()) {
        worker_.detach();
        return;
    }
    // Joining waits for the tasks still queued, like a synchronous submission would.
    QRVNThreadWait* caller = beginSyncWait("the queue was released (waiting for its last tasks)");
    worker_.join();
    endSyncWait(caller);
}

std::shared_ptr<QRVNSerialQueue> QRVNSerialQueue::create(std::string label)
{
    return std::make_shared<QRVNSerialQueue>(std::move(label));
}

void QRVNSerialQueue::runWorker(std::shared_ptr<State> state, std::shared_ptr<QRVNQueueSpecifics> specifics)
{
    setCurrentThreadSpecifics(specifics.get(), state->workerWait);
    for (;;) {
        QRVNTask task;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
            if (state->tasks.empty())
                break;
            task = std::move(state->tasks.front());
            state->tasks.pop_front();
        }
        try {
            task();
        } catch (const std::exception& error) {
            qCritical("Queue \"%s\": a task ended with an exception: %s", state->label.c_str(), error.what());
        } catch (...) {
            qCritical("Queue \"%s\": a task ended with an unknown exception", state->label.c_str());
        }
    }
    setCurrentThreadSpecifics(nullptr, nullptr);
}

void QRVNSerialQueue::dispatchAsync(QRVNTask task)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
    }
    state_->wake.notify_one();
}

void QRVNSerialQueue::dispatchSync(const QRVNTask& task)
{
    if (isCurrent()) {
        QRVNFatal("queue \"%s\": a synchronous task was submitted from a task already running on the same queue; "
                  "it would wait for itself forever",
                  label().c_str());
    }

    // The caller waits here until the queue has run the task; the completion lives on the caller's stack.
    struct Completion {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::exception_ptr error;
    } completion;
    QRVNThreadWait* caller = beginSyncWait();

    dispatchAsync([&task, &completion, caller] {
        std::exception_ptr error;
        try {
            task();
        } catch (...) {
            error = std::current_exception();
        }
        endSyncWait(caller);
        std::lock_guard lock(completion.mutex);
        completion.error = error;
        completion.finished = true;
        completion.done.notify_one();
    });

    std::unique_lock lock(completion.mutex);
    completion.done.wait(lock, [&] { return completion.finished; });
    if (completion.error)
        std::rethrow_exception(completion.error);
}

QRVNThreadWait* QRVNSerialQueue::tasksThreadWait() const
{
    return state_->workerWait;
}

bool QRVNSerialQueue::isCurrent() const
{
    return currentThreadSpecifics() == specifics().get();
}
