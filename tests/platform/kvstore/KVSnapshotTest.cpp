/*
 * Checks what one connection of a store sees while another one commits: the held snapshot, each
 * connection's cache, the change sets returned when a snapshot moves forward, and the size of the
 * write-ahead log. The fixture opens one store in a fresh folder and puts two connections on it;
 * writer commits through put() and ui reads through uiGet(). The cache eviction test uses a
 * KVLRUCache of its own instead of those connections.
 */
#include "tests/platform/kvstore/KVTestSupport.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace kvtest;

namespace {

class KVSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = openOrFail(dir.file("library.storedata"));
    ASSERT_TRUE(store);
    writer = connect(store, "write");
    ui = connect(store, "ui");
  }
  // Each call is a transaction of its own, so one put() is one commit and later shows up as one
  // change set.
  void put(const std::string& key, const std::string& value) {
    ASSERT_TRUE(writer->readWrite([&](KVReadWriteTransaction& t) { t.setData(key, "c", bytes(value)); }).ok());
  }
  std::string uiGet(const std::string& key) {
    std::string result;
    ui->read([&](KVReadTransaction& t) { result = text(t.dataForKey(key, "c")); });
    return result;
  }

  // Members are destroyed in reverse order: the connections, then the store, and the folder last,
  // after its files are no longer in use by the fixture.
  TempDir dir;
  std::shared_ptr<KVStore> store;
  std::unique_ptr<KVConnection> writer;
  std::unique_ptr<KVConnection> ui;
};

TEST_F(KVSnapshotTest, longLivedReadSeesItsSnapshotUntilMovedForward) {
  put("a", "1");
  put("b", "1");
  // The first call has no earlier snapshot to compare with, so it reports no changes although two
  // commits came before it.
  EXPECT_TRUE(ui->beginLongLivedReadTransaction().empty());
  EXPECT_EQ(uiGet("a"), "1");  // also cached now

  put("a", "2");
  put("c", "new");
  EXPECT_EQ(uiGet("a"), "1") << "the long-lived snapshot (and its cache) must not move by itself";
  EXPECT_EQ(uiGet("c"), "<none>");

  // The second call moves the snapshot past the two commits made since the first and returns one
  // change set for each, oldest first.
  const std::vector<KVChangeSet> changes = ui->beginLongLivedReadTransaction();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].keysInCollection("c"), std::vector<std::string>{"a"});
  EXPECT_EQ(changes[1].keysInCollection("c"), std::vector<std::string>{"c"});
  EXPECT_LT(changes[0].commitSequence(), changes[1].commitSequence());
  EXPECT_EQ(uiGet("a"), "2");
  EXPECT_EQ(uiGet("c"), "new");
  EXPECT_EQ(uiGet("b"), "1");
}

TEST_F(KVSnapshotTest, readerOnAnotherThreadSeesNoHalfWrittenTransaction) {
  put("x", "old");
  put("y", "old");
  std::mutex mutex;
  std::condition_variable cv;
  bool halfWritten = false;
  bool readerDone = false;

  std::thread writing([&] {
    writer->readWrite([&](KVReadWriteTransaction& t) {
      t.setData("x", "c", bytes("new"));
      {
        // At this point x is written and y is not. The wait below gives up the mutex while it
        // sleeps, which lets the main thread see halfWritten and later set readerDone.
        std::unique_lock lock(mutex);
        halfWritten = true;
        cv.notify_all();
        cv.wait(lock, [&] { return readerDone; });  // commit only after the reader has looked
      }
      t.setData("y", "c", bytes("new"));
    });
  });
  {
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return halfWritten; });
  }
  // The values are only collected here and compared after the join: leaving the test while the
  // thread is still joinable would end the process through std::terminate.
  std::string x, y;
  ui->read([&](KVReadTransaction& t) {
    x = text(t.dataForKey("x", "c"));
    y = text(t.dataForKey("y", "c"));
  });
  {
    std::lock_guard lock(mutex);
    readerDone = true;
  }
  cv.notify_all();
  writing.join();
  EXPECT_EQ(x + "/" + y, "old/old");
  EXPECT_EQ(uiGet("x") + "/" + uiGet("y"), "new/new");
}

TEST_F(KVSnapshotTest, cacheOfAnotherConnectionDoesNotServeStaleValues) {
  put("k", "1");
  EXPECT_EQ(uiGet("k"), "1");  // cached by the ui connection
  put("k", "2");
  EXPECT_EQ(uiGet("k"), "2");
  writer->readWrite([](KVReadWriteTransaction& t) { t.removeKey("k", "c"); });
  EXPECT_EQ(uiGet("k"), "<none>");
}

TEST_F(KVSnapshotTest, commitsOfAnotherProcessAreReportedAsEverythingChanged) {
  put("k", "1");
  ui->beginLongLivedReadTransaction();
  EXPECT_EQ(uiGet("k"), "1");
  {
    // A second store object on the same file stands for another process: its commits are not in our record.
    auto other = openOrFail(dir.file("library.storedata"));
    auto otherWriter = connect(other, "other");
    otherWriter->readWrite([](KVReadWriteTransaction& t) { t.setData("k", "c", bytes("2")); });
  }
  const std::vector<KVChangeSet> changes = ui->beginLongLivedReadTransaction();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(changes[0].everythingChanged());
  EXPECT_EQ(uiGet("k"), "2");
}

TEST_F(KVSnapshotTest, readWriteOnTheLongLivedConnectionIsAnError) {
  ui->beginLongLivedReadTransaction();
  // The refused call leaves the long-lived read in place. With raising switched off below, the
  // same kind of call commits and ends the long-lived read instead.
  EXPECT_THROW(ui->readWrite([](KVReadWriteTransaction&) {}), std::logic_error);
  EXPECT_TRUE(ui->isInLongLivedReadTransaction());

  ui->setRaiseOnImplicitEndOfLongLivedRead(false);
  EXPECT_TRUE(ui->readWrite([](KVReadWriteTransaction& t) { t.setData("k", "c", bytes("v")); }).ok());
  EXPECT_FALSE(ui->isInLongLivedReadTransaction());
}

TEST_F(KVSnapshotTest, smallCacheForgetsLeastRecentlyUsedValues) {
  KVLRUCache<int> cache(2);
  cache.insert("c", "a", 1);
  cache.insert("c", "b", 2);
  ASSERT_NE(cache.find("c", "a"), nullptr);  // a is now the most recent
  // With room for two, the entries by last use are a, then b, so adding d pushes out b.
  cache.insert("c", "d", 3);
  EXPECT_EQ(cache.find("c", "b"), nullptr);
  EXPECT_NE(cache.find("c", "a"), nullptr);
  EXPECT_NE(cache.find("c", "d"), nullptr);
  cache.eraseCollection("c");
  EXPECT_EQ(cache.size(), 0u);
}

TEST_F(KVSnapshotTest, logStartsOverWhileALongLivedReaderFollowsEveryCommit) {
  // A reader that is never outside a snapshot would keep the log from starting over: it would grow for as long
  // as the process runs. Moving forward lets go of it once it is long.
  ui->beginLongLivedReadTransaction();
  // 1500 commits of 16 KiB write about 23 MiB of values, nearly three times the 8 MiB limit
  // checked at the end.
  const std::string value(16 * 1024, 'v');
  for (int i = 0; i < 1500; ++i) {
    put("k" + std::to_string(i % 50), value + std::to_string(i));
    ui->beginLongLivedReadTransaction();
  }
  // Keys repeat every 50 rounds; the last i below 1500 with i % 50 == 7 is 1457.
  EXPECT_EQ(uiGet("k7"), value + "1457");
  const auto wal = std::filesystem::file_size(dir.file("library.storedata") + "-wal");
  EXPECT_LT(wal, 8u * 1024 * 1024) << "the log grew to " << wal << " bytes";
}

}  // namespace
