#pragma once
// A serial queue on a thread of its own: tasks run one at a time in submission order. The render queue and
// the id generator's queue are of this kind. Any thread may submit; releasing the queue lets the tasks
// already submitted run, then ends the thread.

#include "foundation/utils/QRVNQueue.h"

#include <memory>
#include <string>
#include <thread>

class QRVNSerialQueue final : public QRVNQueue {
public:
    explicit QRVNSerialQueue(std::string label);
    ~QRVNSerialQueue() override;

    static std::shared_ptr<QRVNSerialQueue> create(std::string label);

    void dispatchAsync(QRVNTask task) override;
    // Fails loudly (ends the process with a message) when called from this queue's own thread, or when this
    // queue is waiting, directly or through other queues, on the calling thread.
    void dispatchSync(const QRVNTask& task) override;
    bool isCurrent() const override;

protected:
    QRVNThreadWait* tasksThreadWait() const override;

private:
    struct State;
    static void runWorker(std::shared_ptr<State> state, std::shared_ptr<QRVNQueueSpecifics> specifics);

    std::shared_ptr<State> state_;
    std::thread worker_;
};
