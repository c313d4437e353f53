#pragma once
// The main queue: tasks run on the Qt GUI thread (the thread of the QCoreApplication) through its event loop,
// in submission order. Any thread may submit; a QCoreApplication must exist. Tasks posted while the event
// loop does not run wait for it.

#include "foundation/utils/QRVNQueue.h"

#include <memory>

class QRVNMainQueue final : public QRVNQueue {
public:
    QRVNMainQueue();
    ~QRVNMainQueue() override;

    void dispatchAsync(QRVNTask task) override;
    // Fails loudly when called on the GUI thread itself (the event loop could never run the task), or from a
    // queue the GUI thread is waiting on.
    void dispatchSync(const QRVNTask& task) override;
    bool isCurrent() const override;

protected:
    QRVNThreadWait* tasksThreadWait() const override;
};
