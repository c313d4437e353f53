#pragma once
// Helpers shared by the runtime tests: draining the real main queue (the Qt event loop of the test
// thread) and a render queue.

#include "foundation/utils/QRVNDispatch.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>

// Runs every task queued on the main queue, including those the tasks queue in turn.
inline void drainMainQueue() {
    for (int pass = 0; pass < 20; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// Waits until every task submitted to the queue so far has run.
inline void drainQueue(QRVNDispatch& queue) {
    queue.dispatchSyncToQueue([] {});
}
