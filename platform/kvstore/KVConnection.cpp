/*
 * Runs transactions on one SQLite handle and keeps two caches, for data and metadata, in step with
 * the snapshot being read. Each transaction takes mutex_, and beginSnapshot() reads the commit
 * sequence and drops the cached entries that changed since the last one. Inside the body, reads go
 * through the caches and writes update both the database and the caches at once. A write that
 * commits raises the sequence by one and is then published through the store; one that fails or is
 * rolled back has its cache entries removed. A long-lived read keeps its snapshot open, so read()
 * calls share it until it is ended or a write ends it.
 */
#include "platform/kvstore/KVConnection.h"

#include "platform/kvstore/KVReadTransaction.h"
#include "platform/kvstore/KVReadWriteTransaction.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

// The array is indexed by the Sql value cast to int, so a new statement must go at the same
// position in both. An upsert that hits an existing entry keeps its rowid, so an overwritten key
// keeps its place in the listings ordered by rowid.
const char* sqlText(int which) {
  // Every statement of the layer. Values come in only through the numbered parameters.
  static const char* const kSql[] = {
      /* CommitSequence   */ "SELECT value FROM kv_meta WHERE name = 'commit_seq'",
      /* BumpSequence     */ "UPDATE kv_meta SET value = ?1 WHERE name = 'commit_seq'",
      /* Data             */ "SELECT data FROM kv WHERE collection = ?1 AND key = ?2",
      /* Metadata         */ "SELECT metadata FROM kv WHERE collection = ?1 AND key = ?2",
      /* Exists           */ "SELECT 1 FROM kv WHERE collection = ?1 AND key = ?2",
      /* Keys             */ "SELECT key FROM kv WHERE collection = ?1 ORDER BY rowid",
      /* Count            */ "SELECT count(*) FROM kv WHERE collection = ?1",
      /* Collections      */ "SELECT DISTINCT collection FROM kv ORDER BY collection",
      /* KeysAndMetadata  */ "SELECT key, metadata FROM kv WHERE collection = ?1 ORDER BY rowid",
      /* KeysAndData      */ "SELECT key, data FROM kv WHERE collection = ?1 ORDER BY rowid",
      /* Upsert           */ "INSERT INTO kv(collection, key, data, metadata) VALUES(?1, ?2, ?3, ?4) "
                             "ON CONFLICT(collection, key) DO UPDATE SET data = excluded.data, metadata = excluded.metadata",
      /* UpdateMetadata   */ "UPDATE kv SET metadata = ?3 WHERE collection = ?1 AND key = ?2",
      /* Remove           */ "DELETE FROM kv WHERE collection = ?1 AND key = ?2",
      /* RemoveCollection */ "DELETE FROM kv WHERE collection = ?1",
  };
  return kSql[which];
}

// Resets a statement when the scope that used it ends, however it ends.
class StatementUse {
 public:
  explicit StatementUse(KVStatement& statement) : statement_(statement) {}
  // Statements are kept and used again, and in SQLite a SELECT that is not reset can hold its read
  // transaction open past COMMIT.
  ~StatementUse() { statement_.reset(); }
  KVStatement* operator->() { return &statement_; }

 private:
  KVStatement& statement_;
};

}  // namespace

// The cache limits come from the options_ member because the parameter has been moved from by
// then; options_ must therefore be declared before the caches.
KVConnection::KVConnection(std::shared_ptr<KVStore> store, sqlite3* db, KVConnectionOptions options)
    : store_(std::move(store)),
      db_(db),
      options_(std::move(options)),
      objectCache_(options_.objectCacheLimit),
      metadataCache_(options_.metadataCacheLimit) {}

KVConnection::~KVConnection() {
  std::lock_guard lock(mutex_);
  if (longLived_) exec("COMMIT");
  statements_.clear();  // statements go before the handle
  // sqlite3_close() refuses to close a handle that still has prepared statements.
  sqlite3_close(db_);
}

// Prepares a statement on first use and keeps it until the connection is destroyed. Callers check
// *error before they use the reference, since one is returned even when preparing fails.
KVStatement& KVConnection::statement(Sql which, KVError* error) {
  auto found = statements_.find(which);
  if (found != statements_.end()) return found->second;
  KVStatement made(db_, sqlText(static_cast<int>(which)), true);
  if (!made.valid()) *error = sqlError(made.prepareResult(), "read");
  return statements_.emplace(which, std::move(made)).first->second;
}

// `doing` is spliced into the sentence, so it has to read well before "the library database", as
// "save to" does. The detail comes from the handle's latest error, so call this before a ROLLBACK
// or another statement replaces it.
KVError KVConnection::sqlError(int rc, const char* doing) const {
  const KVError::Code code = KVError::codeFromSQLite(rc);
  std::string message = std::string("Could not ") + doing + " the library database \"" + store_->path() + "\"";
  if (!options_.name.empty()) message += " (connection " + options_.name + ")";
  message += ": ";
  message += sqlite3_errmsg(db_);
  message += ".";
  return KVError(code, message);
}

KVError KVConnection::exec(const char* sql) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return {};
  return sqlError(rc, "use");
}

// Called before mutex_ is locked, so that nesting on one thread is reported instead of reaching
// the lock. Other threads pass this check and wait at the mutex.
void KVConnection::enterTransaction() {
  if (transactionThread_.load() == std::this_thread::get_id()) {
    throw std::logic_error("KVConnection \"" + options_.name +
                           "\": a transaction was started inside another transaction of the same connection");
  }
}

bool KVConnection::readCommitSequence(std::uint64_t* sequence, KVError* error) {
  KVStatement& read = statement(Sql::CommitSequence, error);
  if (*error) return false;
  StatementUse use(read);
  const int rc = use->step();
  // A missing row is an error as well: without the sequence the caches cannot be matched to the
  // snapshot.
  if (rc != SQLITE_ROW) {
    *error = sqlError(rc, "read");
    return false;
  }
  *sequence = static_cast<std::uint64_t>(use->columnInt64(0));
  return true;
}

// Opens a transaction with `begin` and brings the caches to its snapshot. On success the
// transaction is left open for the caller to end; on failure it is already rolled back. `changes`
// may be null when the caller does not need to know what moved.
KVError KVConnection::beginSnapshot(const char* begin, std::uint64_t* sequence, std::vector<KVChangeSet>* changes) {
  if (KVError error = exec(begin)) return error;
  KVError error;
  if (!readCommitSequence(sequence, &error)) {  // the first read fixes the snapshot
    exec("ROLLBACK");
    return error;
  }
  syncCachesTo(*sequence, changes);
  return error;
}

void KVConnection::syncCachesTo(std::uint64_t sequence, std::vector<KVChangeSet>* changes) {
  // Before the first transaction the caches are empty, so there is nothing to drop and no change
  // to report.
  if (!snapshot_) {
    snapshot_ = sequence;
    return;
  }
  if (*snapshot_ == sequence) return;
  bool complete = false;
  // With snapshot_ at 5 and the file at 7, this asks for the changes that lead from 5 to 7. If the
  // store no longer has them all, any cached entry might be stale, so both caches are emptied.
  std::vector<KVChangeSet> sets = store_->changesBetween(*snapshot_, sequence, &complete);
  if (!complete) {
    objectCache_.clear();
    metadataCache_.clear();
    if (changes) changes->push_back(KVChangeSet::everything(sequence));
  } else {
    // Clears and single keys can be applied in this order because both only erase; the next read
    // fetches the current value.
    for (const KVChangeSet& set : sets) {
      for (const std::string& collection : set.clearedCollections()) {
        objectCache_.eraseCollection(collection);
        metadataCache_.eraseCollection(collection);
      }
      for (const KVChangeSet::Change& change : set.changes()) forget(change.collection, change.key);
    }
    if (changes) *changes = std::move(sets);
  }
  snapshot_ = sequence;
}

void KVConnection::forget(const std::string& collection, const std::string& key) {
  objectCache_.erase(collection, key);
  metadataCache_.erase(collection, key);
}

namespace {
// Marks a connection busy for the duration of one transaction.
class TransactionScope {
 public:
  explicit TransactionScope(std::atomic<std::thread::id>& thread) : thread_(thread) {
    thread_.store(std::this_thread::get_id());
  }
  // The scope is created after the lock and so ends before it. The id is reset while mutex_ is
  // still held and cannot wipe out that of the next thread.
  ~TransactionScope() { thread_.store(std::thread::id()); }

 private:
  std::atomic<std::thread::id>& thread_;
};
}  // namespace

KVError KVConnection::read(const std::function<void(KVReadTransaction&)>& body) {
  enterTransaction();
  std::unique_lock lock(mutex_);
  TransactionScope scope(transactionThread_);
  KVReadTransaction transaction(*this);

  // The body sees the data as of beginLongLivedReadTransaction(), without later commits. The
  // transaction stays open afterwards, even if the body throws.
  if (longLived_) {
    body(transaction);
    return transaction.error();
  }
  std::uint64_t sequence = 0;
  if (KVError error = beginSnapshot("BEGIN", &sequence, nullptr)) return error;
  try {
    body(transaction);
  } catch (...) {
    // Without this the handle would stay inside the transaction and the next BEGIN would fail.
    exec("ROLLBACK");
    throw;
  }
  exec("COMMIT");  // ends the read; nothing was written
  return transaction.error();
}

KVError KVConnection::readWrite(const std::function<void(KVReadWriteTransaction&)>& body) {
  if (store_->readOnly()) {
    return KVError(KVError::Code::ReadOnly,
                   "The library database \"" + store_->path() + "\" cannot be written; changes cannot be saved.");
  }
  KVChangeSet committed;
  // `committed` is filled only after a successful COMMIT. A body that calls rollback() without an
  // error therefore returns success and publishes nothing.
  KVError error = runReadWrite(body, &committed);
  // Announced once the connection is free again: observers may use it.
  if (error.ok() && !committed.empty()) store_->publishCommit(std::move(committed));
  return error;
}

// Takes the write lock, runs the body, raises the sequence and commits, in that order. A failure
// at any of these steps after the begin goes through abandon(), so the file and the caches return
// to the state before the body.
KVError KVConnection::runReadWrite(const std::function<void(KVReadWriteTransaction&)>& body, KVChangeSet* committed) {
  enterTransaction();
  std::unique_lock lock(mutex_);
  if (longLived_) {
    if (raiseOnImplicitEnd_) {
      throw std::logic_error("KVConnection \"" + options_.name +
                             "\": a read-write transaction would end its long-lived read transaction");
    }
    // SQLite does not nest BEGIN, so the long-lived read has to end first. It is not reopened
    // afterwards; the caller starts a new one.
    exec("COMMIT");
    longLived_ = false;
  }
  TransactionScope scope(transactionThread_);

  // IMMEDIATE takes the write lock now, so the snapshot read below is the one the writes apply to.
  std::uint64_t sequence = 0;
  // No change list is requested here. snapshot_ still moves forward, so the next long-lived read
  // reports changes from this point on, not those passed over now.
  if (KVError error = beginSnapshot("BEGIN IMMEDIATE", &sequence, nullptr)) return error;
  KVError error;

  KVReadWriteTransaction transaction(*this);
  // The write methods put uncommitted values into the caches, which ROLLBACK does not undo.
  // Touched entries are dropped and read from the file again when needed.
  auto abandon = [&] {
    exec("ROLLBACK");
    for (const auto& [collection, key] : transaction.touched_) forget(collection, key);
    for (const std::string& collection : transaction.touchedCollections_) {
      objectCache_.eraseCollection(collection);
      metadataCache_.eraseCollection(collection);
    }
  };
  try {
    body(transaction);
  } catch (...) {
    abandon();
    throw;
  }
  // After a plain rollback() the error is still OK, so the caller sees success although nothing
  // was saved.
  if (transaction.failed() || transaction.rolledBack()) {
    abandon();
    return transaction.error();
  }

  // abandon() still works after this move because it goes by the touched sets, not by changes_.
  KVChangeSet changes = std::move(transaction.changes_);
  if (!changes.empty()) {
    // The new sequence is written in the same transaction as the data, so both become visible
    // together. The write lock held since BEGIN IMMEDIATE keeps other writers from taking the same
    // number.
    KVStatement& bump = statement(Sql::BumpSequence, &error);
    if (!error) {
      StatementUse use(bump);
      use->bindInt64(1, static_cast<std::int64_t>(sequence + 1));
      const int rc = use->step();
      if (rc != SQLITE_DONE) error = sqlError(rc, "write");
    }
    if (error) {
      abandon();
      return error;
    }
  }
  // Run directly and not through exec(), so that the message says "save to". A failed COMMIT can
  // leave the transaction open, which abandon() then ends.
  const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    error = sqlError(rc, "save to");
    abandon();
    return error;
  }
  // A transaction without effect, such as removing a key that does not exist, leaves the sequence
  // as it was.
  if (changes.empty()) return {};
  // The caches already hold what was written. With sequence 41 the file now says 42 and so does
  // snapshot_, so the next transaction drops nothing unless someone else has committed.
  snapshot_ = sequence + 1;
  changes.setCommitSequence(sequence + 1);
  *committed = std::move(changes);
  return {};
}

// Moves the connection to the newest snapshot and returns what changed since the one it had. An
// open long-lived read is ended first, so calling this repeatedly steps forward. The list is empty
// on the first transaction and on failure; a null `error` only means the caller is not told.
std::vector<KVChangeSet> KVConnection::beginLongLivedReadTransaction(KVError* error) {
  KVError ignored;
  if (!error) error = &ignored;
  *error = {};
  enterTransaction();
  std::lock_guard lock(mutex_);
  if (longLived_) {
    exec("COMMIT");
    longLived_ = false;
  }
  // While a reader is always inside the log, the log can never start over and grows with every commit for as long
  // as the process runs. In the moment between the two snapshots this connection reads nothing: when the log has
  // grown long, copy all of it into the file, so that the new snapshot is read from the file alone and the next
  // commit starts the log over.
  if (store_->walPages() >= static_cast<std::uint64_t>(KVStore::kCheckpointPages)) {
    int logPages = 0;
    int copied = 0;
    // A passive checkpoint does not wait for other connections, so it can stop early. With 1200
    // pages in the log and 900 copied, the store is not told of a checkpoint. SQLite reports -1
    // pages when the database is not in WAL mode.
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied) == SQLITE_OK &&
        logPages >= 0 && copied == logPages) {
      store_->noteWalCheckpointed();
    }
  }
  std::vector<KVChangeSet> changes;
  std::uint64_t sequence = 0;
  // On failure longLived_ stays false, and later read() calls open their own snapshots.
  if ((*error = beginSnapshot("BEGIN", &sequence, &changes))) return changes;
  longLived_ = true;
  return changes;
}

void KVConnection::endLongLivedReadTransaction() {
  enterTransaction();
  std::lock_guard lock(mutex_);
  if (!longLived_) return;
  exec("COMMIT");
  longLived_ = false;
}

bool KVConnection::isInLongLivedReadTransaction() const {
  std::lock_guard lock(mutex_);
  return longLived_;
}

void KVConnection::setRaiseOnImplicitEndOfLongLivedRead(bool raise) {
  std::lock_guard lock(mutex_);
  raiseOnImplicitEnd_ = raise;
}

// Returns 0 until the first transaction has read a sequence. Another thread waits here while a
// transaction runs, since its body is executed with mutex_ held.
std::uint64_t KVConnection::snapshot() const {
  std::lock_guard lock(mutex_);
  return snapshot_.value_or(0);
}

void KVConnection::setObjectCacheLimit(size_t limit) {
  std::lock_guard lock(mutex_);
  objectCache_.setLimit(limit);
}

void KVConnection::setMetadataCacheLimit(size_t limit) {
  std::lock_guard lock(mutex_);
  metadataCache_.setLimit(limit);
}

// ---- transactions ---------------------------------------------------------------------------------------------

void KVReadTransaction::fail(KVError error) {
  // The first error is kept because it is closest to the cause. Once it is set, the other methods
  // of the transaction return at once with empty results.
  if (error_.ok()) error_ = std::move(error);
}

KVValue KVReadTransaction::dataForKey(const std::string& key, const std::string& collection) {
  return readThroughCache(Column::Data, key, collection);
}

KVValue KVReadTransaction::metadataForKey(const std::string& key, const std::string& collection) {
  return readThroughCache(Column::Metadata, key, collection);
}

// A hit is a non-null pointer from find(), and the value it points to may itself be null: that is
// how "no metadata" is cached. Absent entries are not cached, so asking for them again runs the
// query again. Null metadata alone does not tell whether the entry exists; hasKey() does.
KVValue KVReadTransaction::readThroughCache(Column column, const std::string& key, const std::string& collection) {
  if (failed()) return nullptr;
  const bool metadata = column == Column::Metadata;
  auto& cache = metadata ? connection_.metadataCache_ : connection_.objectCache_;
  if (const KVValue* cached = cache.find(collection, key)) return *cached;
  KVError error;
  KVStatement& select = connection_.statement(metadata ? KVConnection::Sql::Metadata : KVConnection::Sql::Data, &error);
  if (error) return fail(error), nullptr;
  StatementUse use(select);
  use->bindText(1, collection);
  use->bindText(2, key);
  const int rc = use->step();
  if (rc == SQLITE_DONE) return nullptr;
  if (rc != SQLITE_ROW) return fail(connection_.sqlError(rc, "read")), nullptr;
  // An entry stored without metadata has a null metadata column; a stored value is never null.
  KVValue value = metadata && use->columnIsNull(0) ? nullptr : std::make_shared<const KVBytes>(use->columnBlob(0));
  cache.insert(collection, key, value);
  return value;
}

bool KVReadTransaction::hasKey(const std::string& key, const std::string& collection) {
  if (failed()) return false;
  // A cached value proves that the entry exists, but a miss proves nothing, so the table is asked.
  if (connection_.objectCache_.find(collection, key)) return true;
  KVError error;
  KVStatement& select = connection_.statement(KVConnection::Sql::Exists, &error);
  if (error) return fail(error), false;
  StatementUse use(select);
  use->bindText(1, collection);
  use->bindText(2, key);
  const int rc = use->step();
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) fail(connection_.sqlError(rc, "read"));
  return false;
}

std::vector<std::string> KVReadTransaction::allKeys(const std::string& collection) {
  std::vector<std::string> keys;
  if (failed()) return keys;
  KVError error;
  KVStatement& select = connection_.statement(KVConnection::Sql::Keys, &error);
  if (error) return fail(error), keys;
  StatementUse use(select);
  use->bindText(1, collection);
  int rc;
  while ((rc = use->step()) == SQLITE_ROW) keys.push_back(use->columnText(0));
  // Keys read before a failure are still returned, so the list is complete only if the transaction
  // has no error.
  if (rc != SQLITE_DONE) fail(connection_.sqlError(rc, "read"));
  return keys;
}

std::uint64_t KVReadTransaction::numberOfKeys(const std::string& collection) {
  if (failed()) return 0;
  KVError error;
  KVStatement& select = connection_.statement(KVConnection::Sql::Count, &error);
  if (error) return fail(error), 0;
  StatementUse use(select);
  use->bindText(1, collection);
  const int rc = use->step();
  if (rc != SQLITE_ROW) return fail(connection_.sqlError(rc, "read")), 0;
  return static_cast<std::uint64_t>(use->columnInt64(0));
}

std::vector<std::string> KVReadTransaction::allCollections() {
  std::vector<std::string> names;
  if (failed()) return names;
  KVError error;
  KVStatement& select = connection_.statement(KVConnection::Sql::Collections, &error);
  if (error) return fail(error), names;
  StatementUse use(select);
  int rc;
  while ((rc = use->step()) == SQLITE_ROW) names.push_back(use->columnText(0));
  if (rc != SQLITE_DONE) fail(connection_.sqlError(rc, "read"));
  return names;
}

void KVReadTransaction::enumerateKeysAndMetadata(
    const std::string& collection, const std::function<bool(const std::string&, const KVValue&)>& visit) {
  enumerateKeys(Column::Metadata, collection, visit);
}

void KVReadTransaction::enumerateKeysAndData(const std::string& collection,
                                             const std::function<bool(const std::string&, const KVValue&)>& visit) {
  enumerateKeys(Column::Data, collection, visit);
}

// Reads the whole collection into memory and then calls `visit` for each row until it returns
// false. The rows neither come from the caches nor fill them. If reading fails part way, `visit`
// is not called at all.
void KVReadTransaction::enumerateKeys(Column column, const std::string& collection,
                                      const std::function<bool(const std::string&, const KVValue&)>& visit) {
  if (failed()) return;
  const bool metadata = column == Column::Metadata;
  KVError error;
  KVStatement& select =
      connection_.statement(metadata ? KVConnection::Sql::KeysAndMetadata : KVConnection::Sql::KeysAndData, &error);
  if (error) return fail(error);
  // Rows are collected first, so that `visit` may run other reads of this transaction.
  std::vector<std::pair<std::string, KVValue>> rows;
  {
    // The inner block resets the statement before the visits begin, so `visit` may start the same
    // enumeration again.
    StatementUse use(select);
    use->bindText(1, collection);
    int rc;
    while ((rc = use->step()) == SQLITE_ROW) {
      // An entry stored without metadata has a null metadata column; a stored value is never null.
      rows.emplace_back(use->columnText(0), metadata && use->columnIsNull(1)
                                                ? nullptr
                                                : std::make_shared<const KVBytes>(use->columnBlob(1)));
    }
    if (rc != SQLITE_DONE) return fail(connection_.sqlError(rc, "read"));
  }
  for (const auto& [key, value] : rows) {
    if (!visit(key, value)) break;
  }
}

bool KVReadWriteTransaction::writable() { return !failed() && !rolledBack_; }

// Replaces data and metadata together: without `metadata`, any that was stored before is set to
// null.
void KVReadWriteTransaction::setData(const std::string& key, const std::string& collection, const KVBytes& data,
                                     const std::optional<KVBytes>& metadata) {
  if (!writable()) return;
  KVError error;
  KVStatement& upsert = connection_.statement(KVConnection::Sql::Upsert, &error);
  if (error) return fail(error);
  StatementUse use(upsert);
  use->bindText(1, collection);
  use->bindText(2, key);
  use->bindBlob(3, data);
  if (metadata) {
    use->bindBlob(4, *metadata);
  } else {
    use->bindNull(4);
  }
  const int rc = use->step();
  if (rc != SQLITE_DONE) return fail(connection_.sqlError(rc, "save to"));
  // Noted before the caches change, so that abandon() finds the key even if an insert below
  // throws.
  touched_.emplace(collection, key);
  connection_.objectCache_.insert(collection, key, std::make_shared<const KVBytes>(data));
  connection_.metadataCache_.insert(collection, key, metadata ? std::make_shared<const KVBytes>(*metadata) : nullptr);
  changes_.recordSet(collection, key);
}

bool KVReadWriteTransaction::replaceMetadata(const std::string& key, const std::string& collection,
                                             const std::optional<KVBytes>& metadata) {
  if (!writable()) return false;
  KVError error;
  KVStatement& update = connection_.statement(KVConnection::Sql::UpdateMetadata, &error);
  if (error) return fail(error), false;
  StatementUse use(update);
  use->bindText(1, collection);
  use->bindText(2, key);
  if (metadata) {
    use->bindBlob(3, *metadata);
  } else {
    use->bindNull(3);
  }
  const int rc = use->step();
  if (rc != SQLITE_DONE) return fail(connection_.sqlError(rc, "save to")), false;
  // No row matched, so the key does not exist. That is reported by the result alone and does not
  // fail the transaction.
  if (sqlite3_changes(connection_.db_) == 0) return false;
  touched_.emplace(collection, key);
  connection_.metadataCache_.insert(collection, key, metadata ? std::make_shared<const KVBytes>(*metadata) : nullptr);
  // Recorded as a set although the data is the same, so other connections drop both their cached
  // data and metadata for this key.
  changes_.recordSet(collection, key);
  return true;
}

void KVReadWriteTransaction::removeKey(const std::string& key, const std::string& collection) {
  if (!writable()) return;
  KVError error;
  KVStatement& remove = connection_.statement(KVConnection::Sql::Remove, &error);
  if (error) return fail(error);
  StatementUse use(remove);
  use->bindText(1, collection);
  use->bindText(2, key);
  const int rc = use->step();
  if (rc != SQLITE_DONE) return fail(connection_.sqlError(rc, "remove from"));
  touched_.emplace(collection, key);
  connection_.forget(collection, key);
  // Removing an absent key is not recorded as a change, so on its own it neither raises the
  // sequence nor notifies observers.
  if (sqlite3_changes(connection_.db_) > 0) changes_.recordRemoved(collection, key);
}

void KVReadWriteTransaction::removeAllKeys(const std::string& collection) {
  if (!writable()) return;
  KVError error;
  KVStatement& remove = connection_.statement(KVConnection::Sql::RemoveCollection, &error);
  if (error) return fail(error);
  StatementUse use(remove);
  use->bindText(1, collection);
  const int rc = use->step();
  if (rc != SQLITE_DONE) return fail(connection_.sqlError(rc, "remove from"));
  // Kept by collection name, because the keys that were deleted are not known here. abandon() then
  // drops the whole collection from both caches.
  touchedCollections_.insert(collection);
  connection_.objectCache_.eraseCollection(collection);
  connection_.metadataCache_.eraseCollection(collection);
  if (sqlite3_changes(connection_.db_) > 0) changes_.recordCollectionCleared(collection);
}

// Only sets a flag; the ROLLBACK runs once the body has returned. Until then writes are ignored,
// while reads still work and see the changes made before this call.
void KVReadWriteTransaction::rollback() { rolledBack_ = true; }
