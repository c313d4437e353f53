#pragma once

#include "platform/kvstore/KVChangeSet.h"
#include "platform/kvstore/KVError.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class KVConnection;
struct sqlite3;

// Runs a piece of work later on the thread that owns the notifications (the application's main queue).
// The store never knows what that thread is: the application hands in how to post to it.
using KVPoster = std::function<void(std::function<void()>)>;

struct KVStoreOptions {
  // How long a transaction waits for another process that holds the file locked; 5 s unless set.
  int busyTimeoutMs = 5000;
  // true (default): every commit is on disk before it returns, also across a power cut.
  // false: a commit survives the process being killed but may be lost if the machine loses power.
  bool syncEveryCommit = true;
  // Run SQLite's full integrity check when opening (it also compares every table with its indexes); a damaged
  // file is then refused before anything is read. When only an index disagrees with its table, the indexes are
  // rebuilt on a copy, the copy is checked whole and takes the file's place, and the original is kept aside
  // (keptOriginal()). A row whose collection name was damaged is listed under the damaged name afterwards: the
  // rows of each collection are counted before and after (repair()) so that the caller can tell what was lost.
  bool verifyOnOpen = false;
  // Open without ever writing: every read-write transaction is refused with ReadOnly. Set by open() itself when
  // the file or its folder cannot be written by this process.
  bool readOnly = false;
  // Where change notifications are delivered. Unset: delivered on the committing thread right after the commit.
  KVPoster poster;
};

struct KVConnectionOptions {
  std::string name;              // for logs and errors
  size_t objectCacheLimit = 250;    // values kept in memory; 0 turns the cache off
  size_t metadataCacheLimit = 250;  // metadata kept in memory; 0 turns the cache off
};

// An embedded key-value store in one SQLite file: named collections of keys, each key holding a value and optional
// metadata (both bytes). Work happens through connections (newConnection), each with its own SQLite handle and caches.
//
// Promises:
// - The file is in WAL mode: readers see a consistent snapshot while a write goes on, and a read-write transaction is
//   exactly one SQLite transaction, so a commit is all-or-nothing and, once returned, survives the process being killed.
// - Keys, collection names and values reach SQL only as bound parameters.
// - A file that is not a database, is damaged, belongs to another program or was written by a newer version is
//   refused with a clear error and never written to; moveAside() keeps such a file next to a fresh one.
// - After every commit that changed something, the modification observers receive the change set through the poster.
//
// Thread-safe. The store lives as long as its last connection and the caller's shared pointer.
class KVStore : public std::enable_shared_from_this<KVStore> {
 public:
  // Layout version written by this code; a file with a higher one is refused as NewerVersion.
  static constexpr int kSchemaVersion = 1;
  // Marks the file as ours in the SQLite header ("VXKV").
  static constexpr std::int32_t kApplicationId = 0x56584B56;

  // Opens the store at `path`, creating the file when it is missing or empty. Returns nullptr and fills `error`
  // when the file cannot be used; nothing has been written to the file then.
  static std::shared_ptr<KVStore> open(const std::string& path, KVError* error, KVStoreOptions options = {});

  // Renames the file at `path` (with its "-wal" and "-shm" companions) to "<path>.unreadable-<date>-<time>" so that
  // a new store can be made in its place while the old data is kept. Returns the new path, or "" with `error` set.
  static std::string moveAside(const std::string& path, KVError* error);

  ~KVStore();
  KVStore(const KVStore&) = delete;
  KVStore& operator=(const KVStore&) = delete;

  const std::string& path() const { return path_; }
  const KVStoreOptions& options() const { return options_; }
  // The store reads but cannot save: its file or folder cannot be written.
  bool readOnly() const { return options_.readOnly; }
  // Where the original file was kept when opening had to rebuild its indexes; "" when nothing was rebuilt.
  const std::string& keptOriginal() const { return keptOriginal_; }

  // The rows of one collection around a rebuild of the indexes. A bit flip in a row's collection name leaves the
  // key index holding the row under its old name while the table holds it under the new one, so the rows before
  // are counted twice, once through each: the larger count is what the collection held.
  struct CollectionRows {
    std::int64_t inTable = 0;  // before the rebuild, read through the table alone
    std::int64_t inIndex = 0;  // before the rebuild, read through the key index alone
    std::int64_t after = 0;    // in the rebuilt file
    // Rows the collection held that the rebuilt file no longer lists in it.
    std::int64_t lost() const { return std::max<std::int64_t>(0, std::max(inTable, inIndex) - after); }
  };
  // What a rebuild of the indexes at open kept, by collection name (only when keptOriginal() is set).
  struct Repair {
    bool counted = false;  // false: the rows before could not be counted (the damaged index cannot be read)
    std::map<std::string, CollectionRows> collections;
  };
  const Repair& repair() const { return repair_; }

  // A new connection with its own SQLite handle; nullptr with `error` set when the file cannot be opened again.
  std::unique_ptr<KVConnection> newConnection(KVConnectionOptions options = {}, KVError* error = nullptr);

  // Observers of committed changes; they run through the poster, after the commit, in the order added.
  using ObserverId = std::uint64_t;
  ObserverId addModificationObserver(std::function<void(const KVChangeSet&)> observer);
  void removeModificationObserver(ObserverId id);
  void setPoster(KVPoster poster);

  // The change sets committed by this process with sequence numbers in (after, upTo], oldest first. When some of them
  // are not known (written by another process, or forgotten), `complete` is set false and the list is incomplete.
  std::vector<KVChangeSet> changesBetween(std::uint64_t after, std::uint64_t upTo, bool* complete) const;

  // Called by a connection after a commit that changed something: records and announces it.
  void publishCommit(KVChangeSet changes);

  // Pages in the write-ahead log after the last commit of this process (0 right after the log started over).
  std::uint64_t walPages() const { return walPages_.load(); }
  // Every page of the log is in the file now: nothing to copy until the next commit.
  void noteWalCheckpointed() { walPages_.store(0); }
  // From this many pages on, a reader that moves forward first copies the log into the file (see
  // KVConnection::beginLongLivedReadTransaction); the same figure at which every commit tries a checkpoint.
  static constexpr int kCheckpointPages = 1000;

 private:
  KVStore(std::string path, KVStoreOptions options);
  void deliver(const KVChangeSet& changes);

  // How many committed change sets are remembered for readers that move forward later.
  static constexpr size_t kChangeLogLimit = 2000;

  const std::string path_;
  KVStoreOptions options_;
  std::string keptOriginal_;
  Repair repair_;

  mutable std::mutex logMutex_;
  std::deque<KVChangeSet> changeLog_;

  mutable std::mutex observerMutex_;
  KVPoster poster_;
  std::vector<std::pair<ObserverId, std::shared_ptr<std::function<void(const KVChangeSet&)>>>> observers_;
  ObserverId nextObserverId_ = 1;

  std::atomic<std::uint64_t> walPages_{0};
  static int walCommitted(void* store, sqlite3* db, const char* schema, int pages);
};
