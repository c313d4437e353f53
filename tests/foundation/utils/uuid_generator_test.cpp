// Integer ids from a rolling starting place, skipping those in use.

#include "foundation/utils/QRVNUUIDGenerator.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(UUIDGenerator, handsOutIncreasingIdsAndDoesNotReissueAReleasedOneAtOnce)
{
    QRVNUUIDGenerator generator;
    EXPECT_EQ(generator.createUUID(), 0u);
    EXPECT_EQ(generator.createUUID(), 1u);
    EXPECT_EQ(generator.createUUID(), 2u);
    // Freeing 1 does not move the starting place, which is already at 3, so the next id is 3 and
    // not the freed one.
    generator.releaseUUID(1u);
    EXPECT_FALSE(generator.isInUse(1));
    EXPECT_EQ(generator.createUUID(), 3u);
}

TEST(UUIDGenerator, movingTheStartingPlaceBackSkipsIdsStillInUse)
{
    QRVNUUIDGenerator generator;
    for (int i = 0; i < 3; ++i)
        generator.createUUID();
    generator.releaseUUID(1u);
    generator.setStartingPlace(0);
    // Searching from 0 passes over 0, still in use, and takes the freed 1; the next search passes
    // over 2 and takes 3.
    EXPECT_EQ(generator.createUUID(), 1u);
    EXPECT_EQ(generator.createUUID(), 3u);
}

TEST(UUIDGenerator, releasingNothingOrAnIdNotInUseChangesNothing)
{
    QRVNUUIDGenerator generator;
    generator.createUUID();
    generator.releaseUUID(std::nullopt);
    generator.releaseUUID(42u);
    EXPECT_TRUE(generator.isInUse(0));
    EXPECT_EQ(generator.uuids(), (std::set<std::uint64_t>{0}));
}

TEST(UUIDGenerator, startingPlaceWrapsAtTheTopOfTheSixtyFourBitRange)
{
    QRVNUUIDGenerator generator;
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    // With the highest id taken and the search starting on it, the next candidate wraps round to
    // 0, leaving the starting place at 1.
    generator.setUuids({top});
    generator.setStartingPlace(top);
    EXPECT_EQ(generator.createUUID(), 0u);
    EXPECT_EQ(generator.startingPlace(), 1u);
}

TEST(UUIDGenerator, concurrentCallersNeverGetTheSameId)
{
    QRVNUUIDGenerator generator;
    // Sized before the threads start and never resized; each thread appends only to its own list,
    // so the lists need no lock.
    std::vector<std::vector<std::uint64_t>> perThread(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < perThread.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 250; ++i)
                perThread[t].push_back(*generator.createUUID());
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<std::uint64_t> all;
    for (const auto& ids : perThread)
        all.insert(ids.begin(), ids.end());
    // Duplicates would collapse in the set, so 4 * 250 = 1000 entries means all ids differ. A
    // highest id of 999 then shows that none was skipped.
    EXPECT_EQ(all.size(), 1000u);
    EXPECT_EQ(*all.rbegin(), 999u);
}

} // namespace
