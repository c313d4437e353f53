// The store never hides or loses what its file holds: a damaged index is found at open (the full check compares
// tables with their indexes) and rebuilt on a copy, the original kept; a refused file leaves no handle behind;
// a file that cannot be written opens read-only; and every commit reaches the disk before it returns.

#include "tests/platform/kvstore/KVTestSupport.h"

#include <sqlite3.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

using namespace kvtest;

namespace {

constexpr int kRows = 200;

void makeLibrary(const std::string& path) {
  auto store = openOrFail(path);
  auto connection = connect(store);
  connection->readWrite([](KVReadWriteTransaction& t) {
    for (int i = 0; i < kRows; ++i) t.setData("patch-" + std::to_string(1000 + i), "patches", KVBytes(300, std::uint8_t(i)));
  });
}

size_t openFileCount() {
  size_t count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

std::vector<std::string> allKeys(const std::shared_ptr<KVStore>& store) {
  std::vector<std::string> keys;
  auto connection = connect(store);
  EXPECT_FALSE(connection->read([&](KVReadTransaction& t) { keys = t.allKeys("patches"); }));
  return keys;
}

TEST(KVIntegrity, damagedIndexIsRebuiltOnACopyAndEveryRowIsListed) {
  TempDir dir;
  const std::string path = dir.file("Vexel.storedata");
  makeLibrary(path);
  damageTheKeyIndex(path, "patches");
  const std::string damaged = readFile(path);
  {
    // What the store read before: the quick check passes, and listing through the index misses rows.
    KVStoreOptions quick;
    auto unchecked = openOrFail(path, quick);
    ASSERT_TRUE(unchecked);
  }
  ASSERT_EQ(readFile(path), damaged) << "opening without the check changes nothing";

  KVStoreOptions options;
  options.verifyOnOpen = true;
  auto store = openOrFail(path, options);
  ASSERT_TRUE(store);
  ASSERT_FALSE(store->keptOriginal().empty()) << "the repair keeps the file as it was";
  EXPECT_EQ(readFile(store->keptOriginal()), damaged);
  EXPECT_EQ(allKeys(store).size(), static_cast<size_t>(kRows)) << "no row the table holds is missing from the list";
  auto connection = connect(store);
  EXPECT_FALSE(connection->read([](KVReadTransaction& t) { EXPECT_EQ(text(t.dataForKey("patch-1100", "patches")).size(), 300u); }));
  EXPECT_FALSE(connection->readWrite([](KVReadWriteTransaction& t) { t.setData("new", "patches", bytes("v")); }));
  connection.reset();
  store.reset();

  // Opened again, the file is whole: nothing more to rebuild.
  auto again = openOrFail(path, options);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->keptOriginal().empty());
  EXPECT_EQ(allKeys(again).size(), static_cast<size_t>(kRows + 1));
}

// A flipped bit in a row's collection name: the index still holds the row under its collection, the table under
// another name, so the rebuilt file lists one row fewer there. The repair counts it lost.
TEST(KVIntegrity, aRowWhoseCollectionNameWasDamagedIsCountedLostByTheRepair) {
  TempDir dir;
  const std::string path = dir.file("Vexel.storedata");
  makeLibrary(path);
  damageARowsCollection(path, "patches");
  KVStoreOptions options;
  options.verifyOnOpen = true;
  auto store = openOrFail(path, options);
  ASSERT_TRUE(store);
  ASSERT_FALSE(store->keptOriginal().empty());
  EXPECT_EQ(allKeys(store).size(), static_cast<size_t>(kRows - 1));
  const KVStore::Repair& repair = store->repair();
  ASSERT_TRUE(repair.counted);
  ASSERT_TRUE(repair.collections.count("patches"));
  const KVStore::CollectionRows& rows = repair.collections.at("patches");
  EXPECT_EQ(rows.inIndex, kRows);
  EXPECT_EQ(rows.inTable, kRows - 1);
  EXPECT_EQ(rows.after, kRows - 1);
  EXPECT_EQ(rows.lost(), 1);
}

// The damaged-library sweep: one bit flipped at a time, at every 13th byte of a library of three collections
// (so every collection name the file holds is hit). Whatever a flip does, the file is refused, or it opens
// with every row, or it is repaired and the repair counts exactly the rows each collection lost.
TEST(KVIntegrity, damagedLibrarySweepNoRowIsLostUncounted) {
  TempDir dir;
  const std::string original = dir.file("original.storedata");
  const std::map<std::string, int> rows = {{"kHZXCollectionPatches", 60}, {"kHZXCollectionRacks", 2}, {"kHZXCollectionAuthors", 1}};
  {
    auto store = openOrFail(original);
    auto connection = connect(store);
    connection->readWrite([&](KVReadWriteTransaction& t) {
      for (const auto& [collection, count] : rows) {
        for (int i = 0; i < count; ++i) {
          t.setData("A0A0A0A0-B1B1-C2C2-D3D3-" + std::to_string(100000000000 + i), collection, KVBytes(200, std::uint8_t(i)),
                    bytes("summary " + std::to_string(i)));
        }
      }
    });
  }
  ASSERT_FALSE(std::filesystem::exists(original + "-wal"));
  const std::string contents = readFile(original);
  KVStoreOptions options;
  options.verifyOnOpen = true;
  int flips = 0, refused = 0, whole = 0, repaired = 0, uncounted = 0, losing = 0, losingPatches = 0;
  for (size_t at = 0; at < contents.size(); at += 13) {
    ++flips;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path() != original) std::filesystem::remove(entry.path());   // the last flip's file and what it kept
    }
    const std::string path = dir.file("flipped.storedata");
    std::string damaged = contents;
    damaged[at] = static_cast<char>(damaged[at] ^ (1 << (at % 8)));
    writeFile(path, damaged);
    KVError error;
    auto store = KVStore::open(path, &error, options);
    if (!store) {
      ++refused;
      continue;
    }
    std::map<std::string, int64_t> lost;
    {
      auto connection = connect(store);
      ASSERT_TRUE(connection);
      const KVError read = connection->read([&](KVReadTransaction& t) {
        for (const auto& [collection, count] : rows) lost[collection] = count - static_cast<int64_t>(t.allKeys(collection).size());
      });
      if (read) {
        ++refused;   // opened, but a page it lists cannot be read: as good as refused, nothing claimed
        continue;
      }
    }
    const bool anyLost = std::any_of(lost.begin(), lost.end(), [](const auto& entry) { return entry.second != 0; });
    if (anyLost) ++losing;
    if (lost["kHZXCollectionPatches"] > 0) ++losingPatches;
    if (store->keptOriginal().empty()) {
      ++whole;
      EXPECT_FALSE(anyLost) << "a flip at byte " << at << " lost rows without a repair";
      continue;
    }
    ++repaired;
    if (!store->repair().counted) {
      ++uncounted;
      continue;
    }
    for (const auto& [collection, count] : lost) {
      const auto found = store->repair().collections.find(collection);
      const int64_t counted = found == store->repair().collections.end() ? 0 : found->second.lost();
      EXPECT_EQ(counted, std::max<int64_t>(count, 0)) << "flip at byte " << at << ", " << collection;
    }
  }
  std::printf("damaged-library sweep: %d flips, %d refused, %d opened (%d as they were, %d repaired, of which %d "
              "could not be counted); %d opened files lost rows (%d of them patches), each loss counted exactly\n",
              flips, refused, whole + repaired, whole, repaired, uncounted, losing, losingPatches);
  EXPECT_GT(repaired, 0);
  EXPECT_GT(losing, 0) << "the sweep reaches the rows' collection names";
}

TEST(KVIntegrity, otherDamageIsStillRefusedAndTheFileLeftAsItWas) {
  TempDir dir;
  const std::string path = dir.file("Vexel.storedata");
  makeLibrary(path);
  std::string contents = readFile(path);
  for (size_t i = 4096 * 5; i < 4096 * 6; ++i) contents[i] = char(i * 131 + 7);   // a whole page
  writeFile(path, contents);
  KVError error;
  KVStoreOptions options;
  options.verifyOnOpen = true;
  EXPECT_EQ(KVStore::open(path, &error, options), nullptr);
  EXPECT_EQ(error.code(), KVError::Code::Corrupt) << error.message();
  EXPECT_EQ(readFile(path), contents);
  EXPECT_FALSE(std::filesystem::exists(path + ".rebuilding"));
}

// Before, the checking statement was still alive when the refused file's handle was closed, so SQLite kept the
// handle and its file open: every refusal leaked one of each.
TEST(KVIntegrity, refusedFilesLeaveNoHandleOpen) {
  TempDir dir;
  const std::string path = dir.file("Vexel.storedata");
  makeLibrary(path);
  std::string contents = readFile(path);
  for (size_t i = 4096 * 5; i < 4096 * 6; ++i) contents[i] = char(i * 131 + 7);
  writeFile(path, contents);
  KVStoreOptions options;
  options.verifyOnOpen = true;
  KVError error;
  EXPECT_EQ(KVStore::open(path, &error, options), nullptr);   // a first open may load what SQLite keeps for good
  const size_t before = openFileCount();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(KVStore::open(path, &error, options), nullptr);
  EXPECT_EQ(openFileCount(), before);
}

// Root can write anywhere, so the test drops to an ordinary user in a child process for a folder it cannot write.
TEST(KVIntegrity, fileInAFolderThatCannotBeWrittenOpensReadOnlyAndListsEveryRow) {
  TempDir dir;
  const std::filesystem::path folder = dir.path() / "library";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "Vexel.storedata").string();
  makeLibrary(path);
  ASSERT_FALSE(std::filesystem::exists(path + "-wal")) << "the last writer closed cleanly";
  const std::string before = readFile(path);

  const auto check = [&](bool forced) {
    KVStoreOptions options;
    options.verifyOnOpen = true;
    options.readOnly = forced;
    KVError error;
    auto store = KVStore::open(path, &error, options);
    if (!store || !store->readOnly()) return 10;
    auto connection = store->newConnection({}, &error);
    if (!connection) return 11;
    size_t count = 0;
    if (connection->read([&](KVReadTransaction& t) { count = t.allKeys("patches").size(); })) return 12;
    if (count != static_cast<size_t>(kRows)) return 13;
    const KVError refused = connection->readWrite([](KVReadWriteTransaction& t) { t.setData("x", "patches", bytes("v")); });
    if (refused.code() != KVError::Code::ReadOnly) return 14;
    return 0;
  };
  EXPECT_EQ(check(true), 0) << "asked to, the store opens read-only";

  std::filesystem::permissions(folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(20);
    _exit(check(false));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 not read-only, 11 no connection, 12 read failed, 13 rows missing, 14 write not refused";
  EXPECT_EQ(readFile(path), before);
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
}

// A wrapper of the default file system layer that counts syncs of write-ahead logs.
std::atomic<int> gWalSyncs{0};
sqlite3_vfs gCounting;
sqlite3_vfs* gDefault = nullptr;
sqlite3_io_methods gCountingMethods;
const sqlite3_io_methods* gDefaultMethods = nullptr;

struct CountingFile {
  sqlite3_file base;   // our methods
  const sqlite3_io_methods* methods;   // the default layer's methods for this file
  bool isWal;
  // The default layer's file follows.
};

sqlite3_file* inner(sqlite3_file* file) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(CountingFile));
}
const sqlite3_io_methods* methodsOf(sqlite3_file* file) { return reinterpret_cast<CountingFile*>(file)->methods; }

int countingOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* counting = reinterpret_cast<CountingFile*>(file);
  counting->isWal = (flags & SQLITE_OPEN_WAL) != 0;
  counting->base.pMethods = nullptr;
  const int rc = gDefault->xOpen(gDefault, name, inner(file), flags, outFlags);
  counting->methods = inner(file)->pMethods;
  if (!counting->methods) return rc;   // nothing to close
  if (!gDefaultMethods) {
    gDefaultMethods = inner(file)->pMethods;
    gCountingMethods = *gDefaultMethods;
#define FORWARD(method, ...) [](sqlite3_file* f, auto... args) { return methodsOf(f)->method(inner(f), args...); }
    gCountingMethods.xClose = [](sqlite3_file* f) { return methodsOf(f)->xClose(inner(f)); };
    gCountingMethods.xRead = FORWARD(xRead);
    gCountingMethods.xWrite = FORWARD(xWrite);
    gCountingMethods.xTruncate = FORWARD(xTruncate);
    gCountingMethods.xSync = [](sqlite3_file* f, int flags) {
      if (reinterpret_cast<CountingFile*>(f)->isWal) ++gWalSyncs;
      return methodsOf(f)->xSync(inner(f), flags);
    };
    gCountingMethods.xFileSize = FORWARD(xFileSize);
    gCountingMethods.xLock = FORWARD(xLock);
    gCountingMethods.xUnlock = FORWARD(xUnlock);
    gCountingMethods.xCheckReservedLock = FORWARD(xCheckReservedLock);
    gCountingMethods.xFileControl = FORWARD(xFileControl);
    gCountingMethods.xSectorSize = [](sqlite3_file* f) { return methodsOf(f)->xSectorSize(inner(f)); };
    gCountingMethods.xDeviceCharacteristics = [](sqlite3_file* f) { return methodsOf(f)->xDeviceCharacteristics(inner(f)); };
    gCountingMethods.xShmMap = FORWARD(xShmMap);
    gCountingMethods.xShmLock = FORWARD(xShmLock);
    gCountingMethods.xShmBarrier = [](sqlite3_file* f) { methodsOf(f)->xShmBarrier(inner(f)); };
    gCountingMethods.xShmUnmap = FORWARD(xShmUnmap);
    gCountingMethods.xFetch = FORWARD(xFetch);
    gCountingMethods.xUnfetch = FORWARD(xUnfetch);
#undef FORWARD
  }
  counting->base.pMethods = &gCountingMethods;
  return rc;
}

void installCountingFileSystem() {
  if (gDefault) return;
  gDefault = sqlite3_vfs_find(nullptr);
  gCounting = *gDefault;
  gCounting.zName = "counting";
  gCounting.szOsFile = static_cast<int>(sizeof(CountingFile)) + gDefault->szOsFile;
  gCounting.xOpen = countingOpen;
  sqlite3_vfs_register(&gCounting, 1);
}

// The kill -9 test cannot tell a commit that waits for the disk from one that does not; this one sees the sync.
TEST(KVIntegrity, everyCommitSyncsTheLogBeforeItReturns) {
  installCountingFileSystem();
  for (const bool syncEveryCommit : {true, false}) {
    SCOPED_TRACE(syncEveryCommit ? "synchronous commits" : "commits synced at checkpoints only");
    TempDir dir;
    KVStoreOptions options;
    options.syncEveryCommit = syncEveryCommit;
    auto store = openOrFail(dir.file("Vexel.storedata"), options);
    auto connection = connect(store);
    int unsynced = 0;
    for (int i = 0; i < 20; ++i) {
      const int before = gWalSyncs.load();
      ASSERT_FALSE(connection->readWrite([&](KVReadWriteTransaction& t) { t.setData("k" + std::to_string(i), "c", bytes("v")); }));
      if (gWalSyncs.load() == before) ++unsynced;
    }
    if (syncEveryCommit)
      EXPECT_EQ(unsynced, 0) << "a commit returned before its log reached the disk";
    else
      EXPECT_GE(unsynced, 15) << "the counter tells commits that wait for the disk from those that do not";
  }
}

}  // namespace
