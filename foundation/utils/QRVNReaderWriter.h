#pragma once
// A readers-writer guard: reads run concurrently with each other, writes run alone, and every task keeps
// its place in submission order (a read submitted after a write waits for it; a write waits for every task
// submitted before it). The single-frame capture guards its last images with one. Any thread may call it;
// a task running under the guard must not call read() or writeSync() of the same guard (that would wait
// for itself, and ends the process with a message); write() from inside a task is allowed.

#include "foundation/utils/QRVNQueue.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>

class QRVNReaderWriter {
public:
    // Labelled "QRVNReaderWriter Queue".
    QRVNReaderWriter();
    explicit QRVNReaderWriter(std::string label);
    // Lets the writes already submitted run, then ends.
    ~QRVNReaderWriter();

    QRVNReaderWriter(const QRVNReaderWriter&) = delete;
    QRVNReaderWriter& operator=(const QRVNReaderWriter&) = delete;

    // Runs the task on the calling thread, concurrently with other reads; returns after it ran.
    void read(const QRVNTask& task);
    // Queues the task to run alone, after every task submitted before it; returns at once.
    void write(QRVNTask task);
    // The same, and returns after the task ran.
    void writeSync(const QRVNTask& task);

    const std::string& label() const { return label_; }

private:
    using Ticket = std::uint64_t;

    bool readMayStart(Ticket ticket) const;
    bool writeMayStart(Ticket ticket) const;
    // Takes a ticket in `outstanding`, waits until `mayStart` lets it run, runs the task on the calling thread
    // and hands back whatever it threw.
    void runInTurn(std::set<Ticket>& outstanding, bool (QRVNReaderWriter::*mayStart)(Ticket) const,
                   const QRVNTask& task);
    void runWriter();
    void failIfInsideOwnTask(const char* operation) const;

    std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Ticket nextTicket_ = 0;
    std::set<Ticket> outstandingReads_;   // submitted, not finished
    std::set<Ticket> outstandingWrites_;  // submitted, not finished
    std::deque<std::pair<Ticket, QRVNTask>> asyncWrites_;
    bool stopping_ = false;
    std::thread writer_;
};
