/*
 * Hands out ids by probing upward from a rolling start against the set of those in use. Creating,
 * releasing and testing go through dispatchSync, which waits, so the lambdas may write to the
 * caller's locals by reference.
 */
#include "foundation/utils/QRVNUUIDGenerator.h"

#include "foundation/utils/QRVNSerialQueue.h"

QRVNUUIDGenerator::QRVNUUIDGenerator() : queue_(QRVNSerialQueue::create("UUID Generator Queue")) {}

std::optional<std::uint64_t> QRVNUUIDGenerator::createUUID()
{
    std::optional<std::uint64_t> created;
    queue_->dispatchSync([this, &created] {
        for (std::uint64_t k = 0; k < maximumCandidates; ++k) {
            // With start 5 and ids 5 and 6 in use, 7 is returned and the start becomes 8.
            const std::uint64_t candidate = startingPlace_ + k; // wraps at 2^64
            if (uuids_.count(candidate) != 0)
                continue;
            uuids_.insert(candidate);
            startingPlace_ = candidate + 1;
            created = candidate;
            return;
        }
    });
    return created;
}

void QRVNUUIDGenerator::releaseUUID(std::optional<std::uint64_t> uuid)
{
    if (!uuid)
        return;
    queue_->dispatchSync([this, id = *uuid] { uuids_.erase(id); });
}

bool QRVNUUIDGenerator::isInUse(std::uint64_t uuid)
{
    bool inUse = false;
    queue_->dispatchSync([this, uuid, &inUse] { inUse = isInUseInternal(uuid); });
    return inUse;
}

bool QRVNUUIDGenerator::isInUseInternal(std::uint64_t uuid) const
{
    return uuids_.count(uuid) != 0;
}
