/*
 * Checks the transactions of a single connection: storing, replacing and removing values and
 * metadata, key order, rollback, nesting, and what remains in the file. Every test starts with an
 * empty store in its own folder and one connection, writes through readWrite() and reads back
 * through get() or a read transaction. Tests that must not be answered from the first connection's
 * cache open a second connection, or drop the store and open the file again.
 */
#include "tests/platform/kvstore/KVTestSupport.h"

#include <sqlite3.h>

#include <stdexcept>

using namespace kvtest;

namespace {

class KVTransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = openOrFail(dir.file("library.storedata"));
    // openOrFail() records a failure but still returns the null store. This fatal check leaves
    // SetUp() before connect() would dereference it, and GoogleTest then skips the test body.
    ASSERT_TRUE(store);
    connection = connect(store);
  }
  std::string get(const std::string& key, const std::string& collection) {
    std::string result;
    connection->read([&](KVReadTransaction& t) { result = text(t.dataForKey(key, collection)); });
    return result;
  }

  TempDir dir;
  std::shared_ptr<KVStore> store;
  std::unique_ptr<KVConnection> connection;
};

TEST_F(KVTransactionTest, storesReplacesAndRemovesValuesPerCollection) {
  ASSERT_TRUE(connection
                  ->readWrite([](KVReadWriteTransaction& t) {
                    t.setData("a", "patches", bytes("one"));
                    // The same key in another collection is a separate entry: replacing or
                    // removing "a" in patches leaves this one alone.
                    t.setData("a", "racks", bytes("rack"));
                    t.setData("a", "patches", bytes("two"));
                    EXPECT_EQ(text(t.dataForKey("a", "patches")), "two");  // a transaction sees its own writes
                  })
                  .ok());
  EXPECT_EQ(get("a", "patches"), "two");
  EXPECT_EQ(get("a", "racks"), "rack");
  EXPECT_EQ(get("b", "patches"), "<none>");

  ASSERT_TRUE(connection->readWrite([](KVReadWriteTransaction& t) { t.removeKey("a", "patches"); }).ok());
  EXPECT_EQ(get("a", "patches"), "<none>");
  EXPECT_EQ(get("a", "racks"), "rack");
}

TEST_F(KVTransactionTest, keysKeepTheOrderInWhichTheyWereFirstStored) {
  connection->readWrite([](KVReadWriteTransaction& t) {
    for (const char* key : {"m", "c", "x", "a"}) t.setData(key, "patches", bytes(key));
  });
  connection->readWrite([](KVReadWriteTransaction& t) {
    t.setData("c", "patches", bytes("replaced"));  // replacing keeps its place
    t.removeKey("x", "patches");
    // The order goes from m, c, x, a to m, c, a once x is removed, and then to m, c, a, x.
    t.setData("x", "patches", bytes("again"));  // stored anew: goes last
  });
  std::vector<std::string> keys;
  std::uint64_t count = 0;
  connection->read([&](KVReadTransaction& t) {
    keys = t.allKeys("patches");
    count = t.numberOfKeys("patches");
  });
  EXPECT_EQ(keys, (std::vector<std::string>{"m", "c", "a", "x"}));
  EXPECT_EQ(count, 4u);
}

TEST_F(KVTransactionTest, outsideKeysAndCollectionNamesReachSqlOnlyAsValues) {
  // The explicit length of 10 keeps the NUL and the six characters after it; built from the bare
  // literal, the string would end at "nul". The empty string is also a legal key and collection
  // name here.
  const std::vector<std::string> hostile = {
      "'; DROP TABLE kv; --", "Robert'); DELETE FROM kv WHERE ('1'='1", "\" OR 1=1 --", "%s%n%x", "",
      std::string("nul\0inside", 10), "Ünïcødé ✓ 日本", std::string(10000, 'k'), "a.b.$root", "?1 ?2 :name @x $y"};
  connection->readWrite([&](KVReadWriteTransaction& t) {
    // Each string serves once as a key and once as a collection name, shifted by one: key 0 goes
    // into collection 1, and key 9 wraps round to collection 0. Since the strings all differ, each
    // collection ends up with exactly one key.
    for (size_t i = 0; i < hostile.size(); ++i) t.setData(hostile[i], hostile[(i + 1) % hostile.size()], bytes(std::to_string(i)));
  });
  // A fresh connection: nothing comes from a cache.
  auto fresh = connect(store, "fresh");
  fresh->read([&](KVReadTransaction& t) {
    for (size_t i = 0; i < hostile.size(); ++i) {
      EXPECT_EQ(text(t.dataForKey(hostile[i], hostile[(i + 1) % hostile.size()])), std::to_string(i)) << "key #" << i;
      EXPECT_EQ(t.allKeys(hostile[(i + 1) % hostile.size()]), std::vector<std::string>{hostile[i]});
    }
    // One collection per string shows that no two names were merged or cut short, and that the SQL
    // fragments among them did not run.
    EXPECT_EQ(t.allCollections().size(), hostile.size());
  });
}

TEST_F(KVTransactionTest, rolledBackTransactionKeepsNothing) {
  connection->readWrite([](KVReadWriteTransaction& t) { t.setData("kept", "c", bytes("old")); });
  // A rollback asked for by the callback is not a failure: readWrite() still returns an error
  // object that is ok().
  const KVError error = connection->readWrite([](KVReadWriteTransaction& t) {
    t.setData("kept", "c", bytes("new"));
    t.setData("added", "c", bytes("x"));
    t.rollback();
    t.setData("after", "c", bytes("y"));  // does nothing once rolled back
  });
  EXPECT_TRUE(error.ok());
  EXPECT_EQ(get("kept", "c"), "old");  // the cache must not keep the abandoned write either
  EXPECT_EQ(get("added", "c"), "<none>");
  EXPECT_EQ(get("after", "c"), "<none>");
}

TEST_F(KVTransactionTest, exceptionInCallbackRollsBackAndPassesThrough) {
  connection->readWrite([](KVReadWriteTransaction& t) { t.setData("k", "c", bytes("old")); });
  // The callback's own exception type must reach the caller unchanged, after the write of "new"
  // has been undone.
  EXPECT_THROW(connection->readWrite([](KVReadWriteTransaction& t) {
    t.setData("k", "c", bytes("new"));
    throw std::runtime_error("callback failed");
  }),
               std::runtime_error);
  EXPECT_EQ(get("k", "c"), "old");
  // The connection is usable afterwards.
  EXPECT_TRUE(connection->readWrite([](KVReadWriteTransaction& t) { t.setData("k", "c", bytes("newer")); }).ok());
  EXPECT_EQ(get("k", "c"), "newer");
}

TEST_F(KVTransactionTest, nestedTransactionOnTheSameConnectionIsRefused) {
  // The inner call throws, and the exception leaves through the outer transaction as well. The
  // plain read at the end shows that the connection is not left marked as busy.
  EXPECT_THROW(connection->read([&](KVReadTransaction&) { connection->read([](KVReadTransaction&) {}); }),
               std::logic_error);
  EXPECT_THROW(connection->readWrite([&](KVReadWriteTransaction&) { connection->read([](KVReadTransaction&) {}); }),
               std::logic_error);
  EXPECT_TRUE(connection->read([](KVReadTransaction&) {}).ok());
}

TEST_F(KVTransactionTest, metadataLivesBesideTheValueAndIsReadWithoutIt) {
  connection->readWrite([](KVReadWriteTransaction& t) {
    t.setData("p1", "patches", bytes("big value 1"), bytes("meta 1"));
    t.setData("p2", "patches", bytes("big value 2"));
    t.setData("p3", "patches", bytes(""), bytes(""));  // empty is a value, not nothing
    // Metadata can only be replaced on an existing entry. For an absent key the call returns false
    // and adds nothing, which is why the listing below has three entries.
    EXPECT_FALSE(t.replaceMetadata("absent", "patches", bytes("x")));
    EXPECT_TRUE(t.replaceMetadata("p2", "patches", bytes("meta 2")));
  });
  std::vector<std::pair<std::string, std::string>> listed;
  auto fresh = connect(store, "fresh");
  fresh->read([&](KVReadTransaction& t) {
    t.enumerateKeysAndMetadata("patches", [&](const std::string& key, const KVValue& metadata) {
      listed.emplace_back(key, text(metadata));
      return true;
    });
    EXPECT_EQ(text(t.dataForKey("p3", "patches")), "");
    EXPECT_EQ(text(t.dataForKey("p2", "patches")), "big value 2");  // replacing metadata keeps the value
  });
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{{"p1", "meta 1"}, {"p2", "meta 2"}, {"p3", ""}}));
}

TEST_F(KVTransactionTest, removingACollectionLeavesTheOthers) {
  connection->readWrite([](KVReadWriteTransaction& t) {
    t.setData("a", "one", bytes("1"));
    t.setData("b", "one", bytes("2"));
    t.setData("a", "two", bytes("3"));
  });
  get("a", "one");  // cached
  // The get() above has put the value in this connection's cache, so removing the collection must
  // clear the cached copy along with the rows.
  connection->readWrite([](KVReadWriteTransaction& t) { t.removeAllKeys("one"); });
  EXPECT_EQ(get("a", "one"), "<none>");
  EXPECT_EQ(get("a", "two"), "3");
}

TEST_F(KVTransactionTest, committedValuesAreThereAfterReopening) {
  connection->readWrite([](KVReadWriteTransaction& t) { t.setData("k", "c", bytes("v"), bytes("m")); });
  // The connection goes before the store it came from. With both released, the values read below
  // come from the file and not from memory.
  connection.reset();
  store.reset();
  auto reopened = openOrFail(dir.file("library.storedata"));
  auto again = connect(reopened);
  again->read([](KVReadTransaction& t) {
    EXPECT_EQ(text(t.dataForKey("k", "c")), "v");
    EXPECT_EQ(text(t.metadataForKey("k", "c")), "m");
  });
}

TEST_F(KVTransactionTest, fileIsInWriteAheadLogMode) {
  // Opens the file through SQLite directly, beside the store. Write-ahead logging is recorded in
  // the database file itself, so an unrelated connection reports it too.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(dir.file("library.storedata").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

}  // namespace
