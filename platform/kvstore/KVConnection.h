#pragma once

#include "platform/kvstore/KVBytes.h"
#include "platform/kvstore/KVChangeSet.h"
#include "platform/kvstore/KVError.h"
#include "platform/kvstore/KVLRUCache.h"
#include "platform/kvstore/KVStatement.h"
#include "platform/kvstore/KVStore.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
class KVReadTransaction;
class KVReadWriteTransaction;

// One SQLite handle on the store, with its own value and metadata caches. Made by KVStore::newConnection.
//
// Transactions run synchronously on the calling thread: read() and readWrite() return when the callback has run and
// the transaction has ended. Any thread may use a connection; transactions of one connection run one at a time
// (others wait). Starting a transaction from inside a callback of the same connection is a programming error and
// throws std::logic_error. An exception thrown by a callback rolls the transaction back and passes through.
//
// A long-lived read transaction keeps the connection on one snapshot: every read() then sees that snapshot, whatever
// other connections commit, until beginLongLivedReadTransaction() is called again, which moves it to the newest
// commit and returns the change sets in between.
class KVConnection {
 public:
  ~KVConnection();
  KVConnection(const KVConnection&) = delete;
  KVConnection& operator=(const KVConnection&) = delete;

  const std::string& name() const { return options_.name; }
  const std::shared_ptr<KVStore>& store() const { return store_; }

  // Runs `body` in a read transaction (or inside the long-lived one). The error tells whether reading failed.
  KVError read(const std::function<void(KVReadTransaction&)>& body);

  // Runs `body` in one read-write SQLite transaction and commits it, unless `body` called rollback() or an operation
  // failed; then nothing of it is kept and the error says why. Observers of the store learn of the commit afterwards.
  // On a connection in a long-lived read transaction this throws std::logic_error when
  // raiseOnImplicitEndOfLongLivedRead is on (the default); otherwise the long-lived transaction ends first.
  KVError readWrite(const std::function<void(KVReadWriteTransaction&)>& body);

  // Begins (or moves forward) the long-lived read transaction. Returns the change sets committed since the previous
  // one began (empty the first time); a single everythingChanged() set when they are not all known.
  std::vector<KVChangeSet> beginLongLivedReadTransaction(KVError* error = nullptr);
  void endLongLivedReadTransaction();
  bool isInLongLivedReadTransaction() const;
  void setRaiseOnImplicitEndOfLongLivedRead(bool raise);

  // Commit sequence of the snapshot this connection last read (its caches reflect it); 0 before the first read.
  std::uint64_t snapshot() const;

  // Cache limits may be changed at any time; shrinking forgets the least recently used entries.
  void setObjectCacheLimit(size_t limit);
  void setMetadataCacheLimit(size_t limit);

 private:
  friend class KVStore;
  friend class KVReadTransaction;
  friend class KVReadWriteTransaction;

  KVConnection(std::shared_ptr<KVStore> store, sqlite3* db, KVConnectionOptions options);

  enum class Sql {
    CommitSequence, BumpSequence, Data, Metadata, Exists, Keys, Count, Collections, KeysAndMetadata, KeysAndData,
    Upsert, UpdateMetadata, Remove, RemoveCollection,
  };
  KVStatement& statement(Sql which, KVError* error);
  KVError runReadWrite(const std::function<void(KVReadWriteTransaction&)>& body, KVChangeSet* committed);
  KVError exec(const char* sql);
  KVError sqlError(int rc, const char* doing) const;

  void enterTransaction();  // checks for nesting; caller holds mutex_
  bool readCommitSequence(std::uint64_t* sequence, KVError* error);
  // Brings the caches up to the snapshot `sequence`, dropping what changed since the one they reflect.
  void syncCachesTo(std::uint64_t sequence, std::vector<KVChangeSet>* changes);
  // Opens an SQLite transaction with `begin`, reads the commit sequence that fixes its snapshot and brings the
  // caches up to it (collecting what changed into `changes` when given); on failure no transaction stays open.
  KVError beginSnapshot(const char* begin, std::uint64_t* sequence, std::vector<KVChangeSet>* changes);
  void forget(const std::string& collection, const std::string& key);

  std::shared_ptr<KVStore> store_;
  sqlite3* db_ = nullptr;
  KVConnectionOptions options_;

  mutable std::mutex mutex_;
  // The thread inside a transaction of this connection, or none; lets a nested start be told from a waiting one.
  std::atomic<std::thread::id> transactionThread_{};
  bool longLived_ = false;
  bool raiseOnImplicitEnd_ = true;
  std::optional<std::uint64_t> snapshot_;

  KVLRUCache<KVValue> objectCache_;
  KVLRUCache<KVValue> metadataCache_;  // a cached null means "the entry has no metadata"
  std::map<Sql, KVStatement> statements_;
};
