#pragma once
// A source of unique unsigned integer ids (plain integers, not RFC 4122 identifiers): ids are handed out in
// increasing order from a rolling starting place, skipping those still in use. Every access to the state
// runs on the generator's own serial queue, so any thread may call it -- except a task already running on
// that queue (use isInUseInternal there).

#include "foundation/utils/QRVNQueue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

class QRVNUUIDGenerator {
public:
    // Empty set of ids in use, starting place 0, the serial queue "UUID Generator Queue".
    QRVNUUIDGenerator();

    // The first id at or after the starting place (64-bit, wrapping) that is not in use, marked in use;
    // the starting place moves past it. Answers nothing when 2^32 - 1 candidates in a row are all in use.
    std::optional<std::uint64_t> createUUID();
    // Gives an id back; nothing, or an id not in use, does nothing.
    void releaseUUID(std::optional<std::uint64_t> uuid);
    bool isInUse(std::uint64_t uuid);
    // The same test without the queue, for tasks already running on it.
    bool isInUseInternal(std::uint64_t uuid) const;

    // Field accessors; they do not go through the queue.
    std::uint64_t startingPlace() const { return startingPlace_; }
    void setStartingPlace(std::uint64_t startingPlace) { startingPlace_ = startingPlace; }
    const std::set<std::uint64_t>& uuids() const { return uuids_; }
    void setUuids(std::set<std::uint64_t> uuids) { uuids_ = std::move(uuids); }
    const std::shared_ptr<QRVNQueue>& queue() const { return queue_; }
    void setQueue(std::shared_ptr<QRVNQueue> queue) { queue_ = std::move(queue); }

    // At most this many candidates are tried by one createUUID.
    static constexpr std::uint64_t maximumCandidates = 4294967295ull;

private:
    std::uint64_t startingPlace_ = 0;
    std::set<std::uint64_t> uuids_;
    std::shared_ptr<QRVNQueue> queue_;
};
