#include "platform/kvstore/KVStore.h"

#include "platform/kvstore/KVConnection.h"
#include "platform/kvstore/KVStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sys/stat.h>

namespace {

// File layout, version 1.
//   SQLite header: application_id "VXKV" (KVStore::kApplicationId), user_version = layout version.
//   kv_meta(name TEXT PRIMARY KEY, value INTEGER)
//     "commit_seq": the number of committed change sets; every read-write transaction that changes something
//     adds one inside the same SQLite transaction, so a snapshot's number names exactly the commits it contains.
//   kv(rowid INTEGER PRIMARY KEY, collection TEXT, key TEXT, metadata BLOB, data BLOB, UNIQUE(collection, key))
//     one row per key; rowid keeps the order in which keys were first stored (replacing a value keeps its row),
//     which is the "store order" of a collection's keys. metadata is NULL when the writer gave none. It comes
//     before data in the row so that it sits on the row's first page: listing metadata never walks the pages of
//     large values.
constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS kv_meta(name TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;"
    "INSERT OR IGNORE INTO kv_meta(name, value) VALUES('commit_seq', 0);"
    "CREATE TABLE IF NOT EXISTS kv(rowid INTEGER PRIMARY KEY, collection TEXT NOT NULL, key TEXT NOT NULL,"
    " metadata BLOB, data BLOB NOT NULL, UNIQUE(collection, key));";

std::string sqliteMessage(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return text;
}

KVError errorFrom(sqlite3* db, int rc, const std::string& path, const char* doing) {
  const KVError::Code code = KVError::codeFromSQLite(rc);
  std::string message;
  switch (code) {
    case KVError::Code::NotADatabase:
      message = "The file \"" + path + "\" is not a library database.";
      break;
    case KVError::Code::Corrupt:
      message = "The library database \"" + path + "\" is damaged (" + sqliteMessage(db, rc) + ").";
      break;
    default:
      message = std::string("Could not ") + doing + " the library database \"" + path + "\": " + sqliteMessage(db, rc) + ".";
      break;
  }
  return KVError(code, message);
}

// Reads one integer pragma; false on failure with the SQLite result in *rc.
bool pragmaInt(sqlite3* db, const char* sql, std::int64_t* value, int* rc) {
  KVStatement statement(db, sql, false);
  if (!statement.valid()) {
    *rc = statement.prepareResult();
    return false;
  }
  *rc = statement.step();
  if (*rc != SQLITE_ROW) return false;
  *value = statement.columnInt64(0);
  *rc = SQLITE_OK;
  return true;
}

bool fileExists(const std::string& path, struct stat* info) { return ::stat(path.c_str(), info) == 0; }

// What the first bytes of the file say, before SQLite is allowed near it.
KVError checkExistingFile(const std::string& path) {
  struct stat info {};
  if (!fileExists(path, &info)) return {};
  if (!S_ISREG(info.st_mode)) {
    return KVError(KVError::Code::CannotOpen, "The library database \"" + path + "\" is not a regular file.");
  }
  if (info.st_size == 0) return {};  // an empty file holds nothing; SQLite makes a new database in it
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return KVError(KVError::Code::CannotOpen,
                   "The library database \"" + path + "\" cannot be read: " + std::strerror(errno) + ".");
  }
  char header[16] = {};
  in.read(header, sizeof header);
  static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  if (in.gcount() != sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0 || info.st_size < 512) {
    return KVError(KVError::Code::NotADatabase, "The file \"" + path + "\" is not a library database.");
  }
  return {};
}

sqlite3* openConfiguredHandle(const std::string& path, const KVStoreOptions& options, bool create, KVError* error) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  if (create) flags |= SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    *error = errorFrom(db, rc, path, "open");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, options.busyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);
  // FULL syncs the log at every commit; NORMAL only at checkpoints (still safe when the process is killed).
  const char* sync = options.syncEveryCommit ? "PRAGMA synchronous=FULL;" : "PRAGMA synchronous=NORMAL;";
  sqlite3_exec(db, sync, nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA journal_size_limit=16777216;", nullptr, nullptr, nullptr);
  return db;
}

}  // namespace

KVStore::KVStore(std::string path, KVStoreOptions options) : path_(std::move(path)), options_(std::move(options)) {
  poster_ = options_.poster;
}

KVStore::~KVStore() = default;

std::shared_ptr<KVStore> KVStore::open(const std::string& path, KVError* error, KVStoreOptions options) {
  KVError ignored;
  if (!error) error = &ignored;
  *error = checkExistingFile(path);
  if (*error) return nullptr;

  sqlite3* db = openConfiguredHandle(path, options, true, error);
  if (!db) return nullptr;
  auto fail = [&](KVError e) -> std::shared_ptr<KVStore> {
    *error = std::move(e);
    sqlite3_close(db);
    return nullptr;
  };

  // Look before writing anything: whose file is it, which layout, is it whole?
  std::int64_t applicationId = 0;
  std::int64_t layoutVersion = 0;
  int rc = SQLITE_OK;
  if (!pragmaInt(db, "PRAGMA application_id", &applicationId, &rc) ||
      !pragmaInt(db, "PRAGMA user_version", &layoutVersion, &rc)) {
    return fail(errorFrom(db, rc, path, "read"));
  }
  std::int64_t tableCount = 0;
  std::int64_t ourTables = 0;
  if (!pragmaInt(db, "SELECT count(*) FROM sqlite_master", &tableCount, &rc) ||
      !pragmaInt(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('kv', 'kv_meta')", &ourTables,
                 &rc)) {
    return fail(errorFrom(db, rc, path, "read"));
  }

  const bool fresh = applicationId == 0 && tableCount == 0 && layoutVersion == 0;
  if (!fresh) {
    if (applicationId != kApplicationId) {
      return fail(KVError(KVError::Code::NotALibrary,
                          "The file \"" + path + "\" is a database of another program, not a library database."));
    }
    if (layoutVersion > kSchemaVersion) {
      return fail(KVError(KVError::Code::NewerVersion, "The library database \"" + path +
                                                           "\" was written by a newer version of this application (layout " +
                                                           std::to_string(layoutVersion) + ", this version reads up to " +
                                                           std::to_string(kSchemaVersion) + ")."));
    }
    if (ourTables != 2 || layoutVersion < 1) {
      return fail(KVError(KVError::Code::Corrupt, "The library database \"" + path + "\" is damaged (tables missing)."));
    }
    if (options.verifyOnOpen) {
      KVStatement check(db, "PRAGMA quick_check", false);
      if (!check.valid()) return fail(errorFrom(db, check.prepareResult(), path, "check"));
      rc = check.step();
      if (rc != SQLITE_ROW) return fail(errorFrom(db, rc, path, "check"));
      const std::string verdict = check.columnText(0);
      if (verdict != "ok") {
        return fail(KVError(KVError::Code::Corrupt, "The library database \"" + path + "\" is damaged (" + verdict + ")."));
      }
    }
  }

  // The file is ours (or new): switch to WAL and make sure the layout exists.
  {
    KVStatement wal(db, "PRAGMA journal_mode=WAL", false);
    rc = wal.valid() ? wal.step() : wal.prepareResult();
    if (rc != SQLITE_ROW) return fail(errorFrom(db, rc, path, "prepare"));
    if (wal.columnText(0) != "wal") {
      return fail(KVError(KVError::Code::Failed, "The library database \"" + path + "\" cannot use write-ahead logging."));
    }
  }
  if (fresh) {
    char* message = nullptr;
    const std::string setup = std::string("BEGIN IMMEDIATE;") + kCreateSchema +
                              "PRAGMA application_id = " + std::to_string(kApplicationId) +
                              ";PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";COMMIT;";
    rc = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return fail(errorFrom(db, rc, path, "create"));
    }
  }
  sqlite3_close(db);
  return std::shared_ptr<KVStore>(new KVStore(path, std::move(options)));
}

std::string KVStore::moveAside(const std::string& path, KVError* error) {
  KVError ignored;
  if (!error) error = &ignored;
  *error = {};
  struct stat info {};
  if (!fileExists(path, &info)) {
    *error = KVError(KVError::Code::CannotOpen, "There is no file at \"" + path + "\" to move aside.");
    return {};
  }
  char stamp[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string target = path + ".unreadable-" + stamp;
  for (int n = 2; fileExists(target, &info); ++n) target = path + ".unreadable-" + stamp + "-" + std::to_string(n);

  if (std::rename(path.c_str(), target.c_str()) != 0) {
    *error = KVError(KVError::Code::IOError,
                     "Could not move \"" + path + "\" aside: " + std::strerror(errno) + ".");
    return {};
  }
  // The companions belong to the kept file; leaving them would let a new database read their pages.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    const std::string companion = path + suffix;
    if (fileExists(companion, &info)) std::rename(companion.c_str(), (target + suffix).c_str());
  }
  return target;
}

std::unique_ptr<KVConnection> KVStore::newConnection(KVConnectionOptions options, KVError* error) {
  KVError ignored;
  if (!error) error = &ignored;
  *error = {};
  sqlite3* db = openConfiguredHandle(path_, options_, false, error);
  if (!db) return nullptr;
  // Replaces SQLite's own automatic checkpoint (same threshold) and keeps count of the log's length.
  sqlite3_wal_hook(db, &KVStore::walCommitted, this);
  return std::unique_ptr<KVConnection>(new KVConnection(shared_from_this(), db, std::move(options)));
}

KVStore::ObserverId KVStore::addModificationObserver(std::function<void(const KVChangeSet&)> observer) {
  std::lock_guard lock(observerMutex_);
  const ObserverId id = nextObserverId_++;
  observers_.emplace_back(id, std::make_shared<std::function<void(const KVChangeSet&)>>(std::move(observer)));
  return id;
}

void KVStore::removeModificationObserver(ObserverId id) {
  std::lock_guard lock(observerMutex_);
  std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

int KVStore::walCommitted(void* store, sqlite3* db, const char* schema, int pages) {
  auto* self = static_cast<KVStore*>(store);
  if (pages >= kCheckpointPages) {
    int logPages = pages;
    int copied = 0;
    // Passive: copies what no reader still needs, never waits. A long-lived reader keeps the log from starting
    // over; it lets go when it moves forward (KVConnection::beginLongLivedReadTransaction).
    if (sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied) == SQLITE_OK) {
      pages = logPages;
    }
  }
  self->walPages_.store(static_cast<std::uint64_t>(pages < 0 ? 0 : pages));
  return SQLITE_OK;
}

void KVStore::setPoster(KVPoster poster) {
  std::lock_guard lock(observerMutex_);
  poster_ = std::move(poster);
}

std::vector<KVChangeSet> KVStore::changesBetween(std::uint64_t after, std::uint64_t upTo, bool* complete) const {
  std::vector<KVChangeSet> result;
  std::lock_guard lock(logMutex_);
  for (const KVChangeSet& set : changeLog_) {
    if (set.commitSequence() > after && set.commitSequence() <= upTo) result.push_back(set);
  }
  if (complete) *complete = upTo < after || result.size() == upTo - after;
  return result;
}

void KVStore::publishCommit(KVChangeSet changes) {
  {
    std::lock_guard lock(logMutex_);
    changeLog_.push_back(changes);
    while (changeLog_.size() > kChangeLogLimit) changeLog_.pop_front();
  }
  KVPoster poster;
  {
    std::lock_guard lock(observerMutex_);
    poster = poster_;
  }
  std::weak_ptr<KVStore> weak = weak_from_this();
  auto run = [weak, changes = std::move(changes)] {
    if (auto store = weak.lock()) store->deliver(changes);
  };
  if (poster) {
    poster(std::move(run));
  } else {
    run();
  }
}

void KVStore::deliver(const KVChangeSet& changes) {
  std::vector<ObserverId> ids;
  {
    std::lock_guard lock(observerMutex_);
    for (const auto& entry : observers_) ids.push_back(entry.first);
  }
  // An observer removed by an earlier one (or on another thread) before its turn is not called.
  for (ObserverId id : ids) {
    std::shared_ptr<std::function<void(const KVChangeSet&)>> observer;
    {
      std::lock_guard lock(observerMutex_);
      auto found = std::find_if(observers_.begin(), observers_.end(), [id](const auto& e) { return e.first == id; });
      if (found == observers_.end()) continue;
      observer = found->second;
    }
    (*observer)(changes);
  }
}
