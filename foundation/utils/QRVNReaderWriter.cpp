/*
 * Orders reads and writes by tickets drawn from one counter under mutex_. A ticket stays in its
 * outstanding set from submission until its task has finished, and a task starts once no
 * conflicting smaller ticket remains. Reads and synchronous writes run on the calling thread
 * through runInTurn; asynchronous writes run on the writer thread in runWriter. Tasks run with the
 * mutex released, and each finish notifies changed_, on which all waiters sleep.
 */
#include "foundation/utils/QRVNReaderWriter.h"

#include "foundation/utils/QRVNFatal.h"

#include <QtGlobal>

#include <exception>
#include <vector>

namespace {

// The guards whose tasks the calling thread is running, innermost last.
thread_local std::vector<const QRVNReaderWriter*> guardsOnThisThread;

struct InsideGuard {
    explicit InsideGuard(const QRVNReaderWriter* guard) { guardsOnThisThread.push_back(guard); }
    ~InsideGuard() { guardsOnThisThread.pop_back(); }
};

} // namespace

QRVNReaderWriter::QRVNReaderWriter() : QRVNReaderWriter("QRVNReaderWriter Queue") {}

QRVNReaderWriter::QRVNReaderWriter(std::string label) : label_(std::move(label))
{
    writer_ = std::thread(&QRVNReaderWriter::runWriter, this);
}

QRVNReaderWriter::~QRVNReaderWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
}

// Needs mutex_ held. The set is sorted, so its smallest ticket decides: with read 3, write 4 and
// read 5 outstanding, read 3 may start but read 5 waits for 4.
bool QRVNReaderWriter::readMayStart(Ticket ticket) const
{
    // No write submitted before this read is still outstanding.
    return outstandingWrites_.empty() || *outstandingWrites_.begin() > ticket;
}

bool QRVNReaderWriter::writeMayStart(Ticket ticket) const
{
    // Every task submitted before this write has finished.
    const bool earlierReads = !outstandingReads_.empty() && *outstandingReads_.begin() < ticket;
    // The write's own ticket is in this set, so the comparison must be strict or it would block
    // itself.
    const bool earlierWrites = !outstandingWrites_.empty() && *outstandingWrites_.begin() < ticket;
    return !earlierReads && !earlierWrites;
}

void QRVNReaderWriter::failIfInsideOwnTask(const char* operation) const
{
    for (const QRVNReaderWriter* guard : guardsOnThisThread) {
        if (guard == this) {
            QRVNFatal("QRVNReaderWriter \"%s\": %s was called from a task running under the same guard; "
                      "it would wait for itself forever",
                      label_.c_str(), operation);
        }
    }
}

void QRVNReaderWriter::read(const QRVNTask& task)
{
    failIfInsideOwnTask("read");
    runInTurn(outstandingReads_, &QRVNReaderWriter::readMayStart, task);
}

void QRVNReaderWriter::write(QRVNTask task)
{
    {
        std::lock_guard lock(mutex_);
        // Ticket and queue entry are made under one lock, which keeps asyncWrites_ in ticket
        // order.
        const Ticket ticket = nextTicket_++;
        outstandingWrites_.insert(ticket);
        asyncWrites_.emplace_back(ticket, std::move(task));
    }
    changed_.notify_all();
}

void QRVNReaderWriter::writeSync(const QRVNTask& task)
{
    failIfInsideOwnTask("writeSync");
    runInTurn(outstandingWrites_, &QRVNReaderWriter::writeMayStart, task);
}

void QRVNReaderWriter::runInTurn(std::set<Ticket>& outstanding, bool (QRVNReaderWriter::*mayStart)(Ticket) const,
                                 const QRVNTask& task)
{
    std::unique_lock lock(mutex_);
    const Ticket ticket = nextTicket_++;
    outstanding.insert(ticket);
    changed_.wait(lock, [&] { return (this->*mayStart)(ticket); });
    lock.unlock();

    std::exception_ptr error;
    try {
        InsideGuard inside(this);
        task();
    } catch (...) {
        error = std::current_exception();
    }

    // Reached after a throw too: a ticket left behind would block later conflicting tasks forever.
    lock.lock();
    outstanding.erase(ticket);
    lock.unlock();
    changed_.notify_all();
    if (error)
        std::rethrow_exception(error);
}

void QRVNReaderWriter::runWriter()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // Stopping ends the loop only once asyncWrites_ is empty, so queued writes still run.
        changed_.wait(lock, [&] {
            return (!asyncWrites_.empty() && writeMayStart(asyncWrites_.front().first)) ||
                   (stopping_ && asyncWrites_.empty());
        });
        if (asyncWrites_.empty())
            return;
        auto [ticket, task] = std::move(asyncWrites_.front());
        // The entry leaves the deque, but its ticket stays outstanding until the task ends,
        // holding back later tasks while the mutex is free.
        asyncWrites_.pop_front();
        lock.unlock();
        try {
            InsideGuard inside(this);
            task();
        } catch (const std::exception& error) {
            qCritical("QRVNReaderWriter \"%s\": a write ended with an exception: %s", label_.c_str(), error.what());
        } catch (...) {
            qCritical("QRVNReaderWriter \"%s\": a write ended with an unknown exception", label_.c_str());
        }
        lock.lock();
        outstandingWrites_.erase(ticket);
        changed_.notify_all();
    }
}
