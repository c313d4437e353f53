/*
 * Checks when, where and with what content a store announces committed changes. The fixture gives
 * the store a poster that only queues work, so a test can look at the state between commit and
 * delivery and then call drain to let the observers run. The fixture's own observer copies each
 * change set into received, which the tests compare with what the transactions did. The last test
 * takes the poster away and expects delivery on the committing thread instead.
 */
#include "tests/platform/kvstore/KVTestSupport.h"

#include <functional>
#include <thread>
#include <vector>

using namespace kvtest;

namespace {

// Stands for the main queue: posted work waits until the test runs it.
struct FakeMainQueue {
  std::vector<std::function<void()>> pending;
  std::thread::id postedFrom;
  KVPoster poster() {
    // The returned function keeps a pointer to this queue, so the queue must outlive every store
    // that may still post.
    return [this](std::function<void()> work) {
      postedFrom = std::this_thread::get_id();
      pending.push_back(std::move(work));
    };
  }
  void drain() {
    // The list is moved out before it runs: work that posts more adds to pending for the next
    // drain instead of changing the vector being walked.
    auto work = std::move(pending);
    pending.clear();
    for (auto& item : work) item();
  }
};

class KVNotificationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KVStoreOptions options;
    options.poster = queue.poster();
    store = openOrFail(dir.file("library.storedata"), options);
    ASSERT_TRUE(store);
    writer = connect(store, "write");
    store->addModificationObserver([this](const KVChangeSet& changes) { received.push_back(changes); });
  }

  // Members are destroyed in reverse order, so the writer goes before the store, and both go
  // before the queue the poster points to and the folder holding the file.
  TempDir dir;
  FakeMainQueue queue;
  std::shared_ptr<KVStore> store;
  std::unique_ptr<KVConnection> writer;
  std::vector<KVChangeSet> received;
};

TEST_F(KVNotificationTest, changesAreDeliveredThroughThePosterAfterCommitNamingCollectionsAndKeys) {
  writer->readWrite([&](KVReadWriteTransaction& t) {
    t.setData("p1", "patches", bytes("a"));
    t.setData("r", "racks", bytes("b"));
    t.setData("p1", "patches", bytes("c"));
    t.removeKey("p0", "patches");  // not there: no change
    EXPECT_TRUE(queue.pending.empty()) << "nothing may be announced before the commit";
  });
  // One transaction posts one item, however many rows it touched.
  ASSERT_EQ(queue.pending.size(), 1u);
  EXPECT_TRUE(received.empty()) << "delivery waits for the main queue";

  // When the notification runs, the change is visible to a new reader.
  std::string seen;
  store->addModificationObserver([&](const KVChangeSet&) {
    auto reader = connect(store, "reader");
    reader->read([&](KVReadTransaction& t) { seen = text(t.dataForKey("p1", "patches")); });
  });
  queue.drain();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(seen, "c");
  const KVChangeSet& changes = received[0];
  EXPECT_EQ(changes.collections(), (std::vector<std::string>{"patches", "racks"}));
  // Two writes of p1 give one entry.
  EXPECT_EQ(changes.keysInCollection("patches"), std::vector<std::string>{"p1"});
  EXPECT_TRUE(changes.touchesKey("r", "racks"));
  EXPECT_FALSE(changes.touchesKey("p0", "patches"));
}

TEST_F(KVNotificationTest, nothingIsAnnouncedForReadsRollbacksOrTransactionsThatChangeNothing) {
  writer->read([](KVReadTransaction& t) { t.dataForKey("k", "c"); });
  writer->readWrite([](KVReadWriteTransaction& t) {
    t.setData("k", "c", bytes("v"));
    t.rollback();
  });
  // This transaction commits, but removing an absent key leaves nothing to announce.
  writer->readWrite([](KVReadWriteTransaction& t) { t.removeKey("absent", "c"); });
  queue.drain();
  EXPECT_TRUE(received.empty());
}

TEST_F(KVNotificationTest, clearedCollectionIsNamedAsAWhole) {
  writer->readWrite([](KVReadWriteTransaction& t) {
    t.setData("a", "c", bytes("1"));
    t.setData("b", "c", bytes("2"));
  });
  writer->readWrite([](KVReadWriteTransaction& t) {
    t.setData("a", "c", bytes("3"));
    // The clear swallows the earlier write of "a", so that key is not listed; "z", written
    // afterwards, is listed beside the cleared collection.
    t.removeAllKeys("c");
    t.setData("z", "c", bytes("4"));
  });
  queue.drain();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].clearedCollections(), std::vector<std::string>{"c"});
  EXPECT_EQ(received[1].keysInCollection("c"), std::vector<std::string>{"z"});
  // "b" is named nowhere in this transaction, yet counts as touched because its whole collection
  // was cleared.
  EXPECT_TRUE(received[1].touchesKey("b", "c"));
  EXPECT_EQ(received[1].commitSequence(), received[0].commitSequence() + 1);
}

TEST_F(KVNotificationTest, removedObserverIsNotCalled) {
  auto id = store->addModificationObserver([](const KVChangeSet&) { ADD_FAILURE() << "removed observer was called"; });
  writer->readWrite([](KVReadWriteTransaction& t) { t.setData("k", "c", bytes("v")); });
  // The change is already queued here, so the removal must also hold for a delivery that was
  // posted while the observer was still registered.
  store->removeModificationObserver(id);
  queue.drain();
  EXPECT_EQ(received.size(), 1u);
}

TEST_F(KVNotificationTest, withoutPosterChangesArriveOnTheCommittingThreadAfterTheCommit) {
  store->setPoster(nullptr);
  std::thread::id deliveredOn;
  store->addModificationObserver([&](const KVChangeSet&) {
    deliveredOn = std::this_thread::get_id();
    // The writing connection is free again: an observer may use it.
    writer->read([](KVReadTransaction& t) { EXPECT_EQ(text(t.dataForKey("k", "c")), "v"); });
  });
  std::thread::id writerThread;
  // The join comes before the checks, so the plain variables set on the other thread can be read
  // without a lock.
  std::thread([&] {
    writerThread = std::this_thread::get_id();
    writer->readWrite([](KVReadWriteTransaction& t) { t.setData("k", "c", bytes("v")); });
  }).join();
  EXPECT_EQ(deliveredOn, writerThread);
  EXPECT_EQ(received.size(), 1u);
}

}  // namespace
