// Waiting in a test for what the event loop brings (replies, timers, sockets, work posted from other
// threads): the loop runs until the condition holds or the deadline passes, never for a fixed time.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace vexel_test {

template <class Condition>
bool runEventLoopUntil(Condition condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::yieldCurrentThread();
    }
    return true;
}

}  // namespace vexel_test
