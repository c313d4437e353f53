/*
 * Checks the object database over its key-value store, above all when a commit becomes visible and
 * what happens when a file or an object is unusable. Blocks passed to write() see the latest
 * commit, while readUI() keeps an older snapshot until the main event loop runs. The tests choose
 * that moment by calling processEvents(), so its place between a write and a check matters. The
 * fixture opens a fresh file per test; the HZXDatabaseUnavailable tests prepare their own damaged
 * files.
 */
#include "engine/model/library/HZXDatabase.h"
#include "foundation/extensions/QRVNNotificationCenter.h"
#include "foundation/model/QRVNString.h"
#include "tests/platform/kvstore/KVTestSupport.h"

#include <QCoreApplication>

#include <thread>

using namespace kvtest;

namespace {

// Stores QRVNString objects as their UTF-8 bytes; "unarchivable" cannot be archived.
HZXDatabaseCodec stringCodec() {
  HZXDatabaseCodec codec;
  codec.encode = [](const QRVNObjectRef& object) {
    auto string = qrvn_cast<QRVNString>(object);
    // Empty bytes are the codec's sign of failure. An object that is not a QRVNString takes the
    // same path, since the cast gives null.
    if (!string || string->value() == "unarchivable") return KVBytes();
    return bytes(string->value());
  };
  codec.decode = [](const KVBytes& data) -> QRVNObjectRef {
    return QRVNString::make(std::string(data.begin(), data.end()));
  };
  return codec;
}

HZXDatabase::Options options() {
  HZXDatabase::Options o;
  o.codec = stringCodec();
  return o;
}

std::string valueOf(const QRVNObjectRef& object) {
  auto string = qrvn_cast<QRVNString>(object);
  return string ? string->value() : "<none>";
}

class HZXDatabaseTest : public ::testing::Test {
 protected:
  // Reads through the UI snapshot, so the result is the state at the last delivery on the main
  // queue, not necessarily the newest commit.
  std::string uiValue(const std::string& key) {
    std::string result;
    database->readUI([&](HZXDatabaseTransaction& t) { result = valueOf(t.objectForKey(key, kHZXCollectionPatches)); });
    return result;
  }
  void SetUp() override {
    path = QString::fromStdString(dir.file("Vexel.storedata"));
    database = HZXDatabase::databaseWithURL(path, options());
    ASSERT_TRUE(database->isOpen()) << database->openError().message();
  }

  // Members are destroyed in reverse order, so the fixture lets go of the database before the
  // folder that holds its file.
  TempDir dir;
  QString path;
  std::shared_ptr<HZXDatabase> database;
};

TEST_F(HZXDatabaseTest, storeFileIsNamedAfterTheApplication) {
  EXPECT_EQ(HZXDatabase::storeFileNameForApplication("Vexel"), "Vexel.storedata");
}

TEST_F(HZXDatabaseTest, uiConnectionMovesForwardOnlyWhenTheMainQueueDeliversTheChange) {
  std::vector<QString> seen;
  std::vector<KVChangeSet> delivered;
  auto will = QRVNNotificationCenter::defaultCenter().addObserver(
      HZXDatabaseConnectionWillUpdateNotification, database.get(), [&](const QRVNNotification&) {
        // Reading inside the handler records which snapshot is in force at that instant: the old
        // one for "will", the new one for "did".
        seen.push_back("will:" + QString::fromStdString(uiValue("p")));
      });
  auto did = QRVNNotificationCenter::defaultCenter().addObserver(
      HZXDatabaseConnectionDidUpdateNotification, database.get(), [&](const QRVNNotification& n) {
        seen.push_back("did:" + QString::fromStdString(uiValue("p")));
        delivered = n.userInfo.value("notifications").value<std::vector<KVChangeSet>>();
      });

  ASSERT_TRUE(database->write([](HZXDatabaseTransaction& t) {
    t.setObject(QRVNString::make("v1"), "p", kHZXCollectionPatches);
  }));
  // The write connection sees the commit at once; the UI snapshot waits for the main queue.
  std::string written;
  database->write([&](HZXDatabaseTransaction& t) { written = valueOf(t.objectForKey("p", kHZXCollectionPatches)); });
  EXPECT_EQ(written, "v1");
  EXPECT_EQ(uiValue("p"), "<none>");
  EXPECT_TRUE(seen.empty());

  QCoreApplication::processEvents();
  EXPECT_EQ(seen, (std::vector<QString>{"will:<none>", "did:v1"}));
  // Two write() calls ran, but the second only read, so just one change set arrives.
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].keysInCollection(kHZXCollectionPatches), std::vector<std::string>{"p"});
}

TEST_F(HZXDatabaseTest, changesCommittedOnAnotherThreadAreAnnouncedOnTheMainThread) {
  std::vector<std::thread::id> deliveredOn;
  auto did = QRVNNotificationCenter::defaultCenter().addObserver(
      HZXDatabaseConnectionDidUpdateNotification, database.get(),
      [&](const QRVNNotification&) { deliveredOn.push_back(std::this_thread::get_id()); });
  std::thread([&] {
    database->write([](HZXDatabaseTransaction& t) { t.setObject(QRVNString::make("v"), "p", kHZXCollectionPatches); });
  }).join();
  // The commit is finished once join() returns, yet nothing is delivered until this thread runs
  // its event loop.
  EXPECT_TRUE(deliveredOn.empty());
  QCoreApplication::processEvents();
  ASSERT_EQ(deliveredOn.size(), 1u);
  EXPECT_EQ(deliveredOn[0], std::this_thread::get_id());
  EXPECT_EQ(uiValue("p"), "v");
}

TEST_F(HZXDatabaseTest, writesInTheUiTransactionAreRefused) {
  EXPECT_THROW(database->readUI([](HZXDatabaseTransaction& t) {
    t.setObject(QRVNString::make("x"), "p", kHZXCollectionPatches);
  }),
               std::logic_error);
}

TEST_F(HZXDatabaseTest, objectThatCannotBeArchivedLeavesEverythingAsItWas) {
  database->write([](HZXDatabaseTransaction& t) { t.setObject(QRVNString::make("old"), "p", kHZXCollectionPatches); });
  // The first object could be stored, the second cannot, and the whole transaction is dropped. So
  // "p" must still hold "old", not "new".
  EXPECT_FALSE(database->write([](HZXDatabaseTransaction& t) {
    t.setObject(QRVNString::make("new"), "p", kHZXCollectionPatches);
    t.setObject(QRVNString::make("unarchivable"), "q", kHZXCollectionPatches);
  }));
  EXPECT_FALSE(database->lastError().ok());
  std::string stored;
  // Read through write() because no events have been processed: the UI snapshot would still show
  // nothing under "p".
  database->write([&](HZXDatabaseTransaction& t) { stored = valueOf(t.objectForKey("p", kHZXCollectionPatches)); });
  EXPECT_EQ(stored, "old");
}

TEST(HZXDatabaseUnavailable, unreadableFileIsNeverWrittenAndWritesReportFailure) {
  TempDir dir;
  const std::string file = dir.file("Vexel.storedata");
  writeFile(file, "this is the user's file, not a database");
  auto database = HZXDatabase::databaseWithURL(QString::fromStdString(file), options());
  EXPECT_FALSE(database->isOpen());
  EXPECT_EQ(database->openError().code(), KVError::Code::NotADatabase);

  bool ran = false;
  EXPECT_FALSE(database->write([&](HZXDatabaseTransaction&) { ran = true; }));
  // The block is not entered at all, so code inside it cannot mistake an unopened database for an
  // empty one.
  EXPECT_FALSE(ran);
  EXPECT_EQ(database->lastError().code(), KVError::Code::NotADatabase);
  EXPECT_FALSE(database->readUI([&](HZXDatabaseTransaction&) { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_EQ(readFile(file), "this is the user's file, not a database");

  // The return value is the path of the old file's new place; an empty string means failure. The
  // same database object is then open and usable.
  const QString kept = database->startNewLibraryKeepingOldFile();
  ASSERT_FALSE(kept.isEmpty()) << database->lastError().message();
  EXPECT_EQ(readFile(kept.toStdString()), "this is the user's file, not a database");
  ASSERT_TRUE(database->isOpen());
  EXPECT_TRUE(database->write([](HZXDatabaseTransaction& t) { t.setObject(QRVNString::make("v"), "p", "c"); }));
}

}  // namespace

namespace {
TEST_F(HZXDatabaseTest, writeAheadLogStaysBoundedWhileTheUiConnectionFollowsEveryCommit) {
  // A session of many saves: the UI connection moves forward after each one, as in the application.
  const std::string value(16 * 1024, 'x');
  // 1500 values of 16 KiB come to about 23 MiB written, well over the 8 MiB limit below, so the
  // test fails if the log only grows. Reusing 50 keys keeps the live data under 1 MiB.
  for (int i = 0; i < 1500; ++i) {
    ASSERT_TRUE(database->write([&](HZXDatabaseTransaction& t) {
      t.setObject(QRVNString::make(value + std::to_string(i)), "p" + std::to_string(i % 50), kHZXCollectionPatches);
    }));
    QCoreApplication::processEvents();
  }
  const auto wal = std::filesystem::file_size(path.toStdString() + "-wal");
  EXPECT_LT(wal, 8u * 1024 * 1024) << "the log grew to " << wal << " bytes";
}
TEST(HZXDatabaseUnavailable, libraryDamagedInsideIsRefusedAndKeptAsItWas) {
  TempDir dir;
  const std::string file = dir.file("Vexel.storedata");
  {
    auto database = HZXDatabase::databaseWithURL(QString::fromStdString(file), options());
    ASSERT_TRUE(database->write([](HZXDatabaseTransaction& t) {
      // 300 values of 200 bytes make 60,000 bytes, enough to pass the check for more than 7 * 4096
      // = 28,672 bytes.
      for (int i = 0; i < 300; ++i) {
        t.setObject(QRVNString::make(std::string(200, char('a' + i % 26))), "p" + std::to_string(i), kHZXCollectionPatches);
      }
    }));
  }
  // A page in the middle of the file goes bad; the first pages stay whole.
  std::string contents = readFile(file);
  ASSERT_GT(contents.size(), 4096u * 7);
  // Overwrites bytes 20480 to 24575 with a fixed pattern, so each run damages the file in the same
  // way. The first byte becomes 7, because 20480 * 131 is a multiple of 256.
  for (size_t i = 4096 * 5; i < 4096 * 6; ++i) contents[i] = char(i * 131 + 7);
  writeFile(file, contents);

  auto database = HZXDatabase::databaseWithURL(QString::fromStdString(file), options());
  EXPECT_FALSE(database->isOpen());
  EXPECT_EQ(database->openError().code(), KVError::Code::Corrupt) << database->openError().message();
  EXPECT_FALSE(database->write([](HZXDatabaseTransaction& t) { t.setObject(QRVNString::make("v"), "new", "c"); }));
  // Neither the failed open nor the refused write may change a single byte of the file.
  EXPECT_EQ(readFile(file), contents);
}

}  // namespace
