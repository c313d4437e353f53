#include "platform/kvstore/KVStore.h"

#include "platform/kvstore/KVConnection.h"
#include "platform/kvstore/KVStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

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

// Percent-escapes a path for an SQLite "file:" URI.
std::string uriPath(const std::string& path) {
  std::string out;
  for (const unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Opens a handle. A read-only store is opened read-only; when its write-ahead log is gone (the last writer closed
// cleanly) and its folder cannot be written, SQLite could not make the log's index beside it, so the file is
// opened as immutable: nobody can change it while it is read.
sqlite3* openConfiguredHandle(const std::string& path, const KVStoreOptions& options, bool create, KVError* error,
                              bool readOnly = false) {
  sqlite3* db = nullptr;
  int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  if (create && !readOnly) flags |= SQLITE_OPEN_CREATE;
  std::string name = path;
  struct stat info {};
  if (readOnly && !fileExists(path + "-wal", &info)) {
    name = "file:" + uriPath(path) + "?immutable=1";
    flags |= SQLITE_OPEN_URI;
  }
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    *error = errorFrom(db, rc, path, "open");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, options.busyTimeoutMs);
  sqlite3_extended_result_codes(db, 1);
  if (readOnly) return db;
  // FULL syncs the log at every commit; NORMAL only at checkpoints (still safe when the process is killed).
  const char* sync = options.syncEveryCommit ? "PRAGMA synchronous=FULL;" : "PRAGMA synchronous=NORMAL;";
  sqlite3_exec(db, sync, nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA journal_size_limit=16777216;", nullptr, nullptr, nullptr);
  return db;
}

// Closes the handle when the opening ends, however it ends. Declared before any statement of the opening, so
// that every statement is finalized first: a handle closed with a live statement is never freed.
struct OpeningHandle {
  sqlite3* db = nullptr;
  ~OpeningHandle() { close(); }
  void close() {
    if (db) sqlite3_close(db);
    db = nullptr;
  }
};

// What SQLite's full integrity check found. Only an index that no longer agrees with its table can be mended
// without losing anything (the table holds every row; the index is rebuilt from it).
enum class Damage { None, IndexOnly, Other };

bool isIndexProblem(const std::string& line) {
  return (line.rfind("row ", 0) == 0 && line.find(" missing from index ") != std::string::npos) ||
         line.rfind("wrong # of entries in index ", 0) == 0 || line.rfind("non-unique entry in index ", 0) == 0;
}

// Runs the full check (it compares every table with its indexes; the quick check does not). First problem in *problem.
KVError integrityCheck(sqlite3* db, const std::string& path, Damage* damage, std::string* problem) {
  *damage = Damage::None;
  KVStatement check(db, "PRAGMA integrity_check", false);
  if (!check.valid()) return errorFrom(db, check.prepareResult(), path, "check");
  int rc;
  while ((rc = check.step()) == SQLITE_ROW) {
    const std::string line = check.columnText(0);
    if (line == "ok") return {};
    if (problem->empty()) *problem = line;
    if (isIndexProblem(line)) {
      if (*damage == Damage::None) *damage = Damage::IndexOnly;
    } else {
      *damage = Damage::Other;
    }
  }
  if (rc != SQLITE_DONE) return errorFrom(db, rc, path, "check");
  return {};
}

// Looks before writing anything: whose file is it, which layout, is it whole? *fresh for a file with nothing in it.
KVError examine(sqlite3* db, const std::string& path, const KVStoreOptions& options, bool* fresh, Damage* damage,
                std::string* problem) {
  *damage = Damage::None;
  std::int64_t applicationId = 0;
  std::int64_t layoutVersion = 0;
  int rc = SQLITE_OK;
  if (!pragmaInt(db, "PRAGMA application_id", &applicationId, &rc) ||
      !pragmaInt(db, "PRAGMA user_version", &layoutVersion, &rc)) {
    return errorFrom(db, rc, path, "read");
  }
  std::int64_t tableCount = 0;
  std::int64_t ourTables = 0;
  if (!pragmaInt(db, "SELECT count(*) FROM sqlite_master", &tableCount, &rc) ||
      !pragmaInt(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('kv', 'kv_meta')", &ourTables,
                 &rc)) {
    return errorFrom(db, rc, path, "read");
  }
  *fresh = applicationId == 0 && tableCount == 0 && layoutVersion == 0;
  if (*fresh) return {};
  if (applicationId != KVStore::kApplicationId) {
    return KVError(KVError::Code::NotALibrary,
                   "The file \"" + path + "\" is a database of another program, not a library database.");
  }
  if (layoutVersion > KVStore::kSchemaVersion) {
    return KVError(KVError::Code::NewerVersion, "The library database \"" + path +
                                                    "\" was written by a newer version of this application (layout " +
                                                    std::to_string(layoutVersion) + ", this version reads up to " +
                                                    std::to_string(KVStore::kSchemaVersion) + ").");
  }
  if (ourTables != 2 || layoutVersion < 1) {
    return KVError(KVError::Code::Corrupt, "The library database \"" + path + "\" is damaged (tables missing).");
  }
  if (!options.verifyOnOpen) return {};
  if (KVError e = integrityCheck(db, path, damage, problem)) return e;
  if (*damage == Damage::Other) {
    return KVError(KVError::Code::Corrupt, "The library database \"" + path + "\" is damaged (" + *problem + ").");
  }
  return {};
}

void removeWithCompanions(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

// Adds the rows per collection the statement answers (collection, count) to the counts; false when it fails.
bool countRows(sqlite3* db, const char* sql, std::int64_t KVStore::CollectionRows::*field,
               std::map<std::string, KVStore::CollectionRows>* counts) {
  KVStatement statement(db, sql, false);
  if (!statement.valid()) return false;
  int rc;
  while ((rc = statement.step()) == SQLITE_ROW) (*counts)[statement.columnText(0)].*field = statement.columnInt64(1);
  return rc == SQLITE_DONE;
}

// Rebuilds the indexes of a copy of the file (with its log) and checks the copy whole; only then is the original
// moved aside (kept, as a refused file is) and the copy put in its place. The original is never written to.
// The rows of each collection are counted before (through the table and through the key index) and after.
KVError rebuildIndexesOnACopy(const std::string& path, const KVStoreOptions& options, std::string* kept,
                              KVStore::Repair* repair) {
  const std::string copy = path + ".rebuilding";
  removeWithCompanions(copy);
  std::error_code failed;
  std::filesystem::copy_file(path, copy, failed);
  struct stat info {};
  if (!failed && fileExists(path + "-wal", &info)) std::filesystem::copy_file(path + "-wal", copy + "-wal", failed);
  if (failed) {
    removeWithCompanions(copy);
    return KVError(KVError::Code::IOError, "Could not copy \"" + path + "\" to rebuild its indexes: " + failed.message() + ".");
  }
  KVError error;
  {
    OpeningHandle handle;
    handle.db = openConfiguredHandle(copy, options, false, &error);
    if (!handle.db) {
      removeWithCompanions(copy);
      return error;
    }
    repair->collections.clear();
    repair->counted =
        countRows(handle.db, "SELECT collection, count(*) FROM kv NOT INDEXED GROUP BY collection",
                  &KVStore::CollectionRows::inTable, &repair->collections) &&
        countRows(handle.db, "SELECT collection, count(*) FROM kv INDEXED BY sqlite_autoindex_kv_1 GROUP BY collection",
                  &KVStore::CollectionRows::inIndex, &repair->collections);
    char* message = nullptr;
    int rc = sqlite3_exec(handle.db, "REINDEX;", nullptr, nullptr, &message);
    sqlite3_free(message);
    Damage damage = Damage::None;
    std::string problem;
    if (rc != SQLITE_OK) {
      error = errorFrom(handle.db, rc, copy, "rebuild the indexes of");
    } else if (!(error = integrityCheck(handle.db, copy, &damage, &problem)) && damage != Damage::None) {
      error = KVError(KVError::Code::Corrupt, "The library database \"" + path + "\" is still damaged after its indexes were rebuilt (" + problem + ").");
    }
    if (!error && !countRows(handle.db, "SELECT collection, count(*) FROM kv GROUP BY collection",
                             &KVStore::CollectionRows::after, &repair->collections)) {
      error = KVError(KVError::Code::Corrupt, "The rows of \"" + path + "\" cannot be counted after its indexes were rebuilt.");
    }
    if (!error) sqlite3_exec(handle.db, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
  }
  if (error) {
    removeWithCompanions(copy);
    return error;
  }
  *kept = KVStore::moveAside(path, &error);
  if (kept->empty()) {
    removeWithCompanions(copy);
    return error;
  }
  for (const char* suffix : {"", "-wal"}) {
    if (fileExists(copy + suffix, &info)) std::rename((copy + suffix).c_str(), (path + suffix).c_str());
  }
  ::unlink((copy + "-shm").c_str());
  return {};
}

// True when the file (or, for a new file, its folder) can be written by this process.
bool canWrite(const std::string& path, bool exists) {
  if (exists) return ::access(path.c_str(), W_OK) == 0;
  const std::filesystem::path folder = std::filesystem::path(path).has_parent_path() ? std::filesystem::path(path).parent_path()
                                                                                    : std::filesystem::path(".");
  return ::access(folder.c_str(), W_OK) == 0;
}

bool folderWritable(const std::string& path) { return canWrite(path, false); }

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

  struct stat info {};
  const bool exists = fileExists(path, &info) && info.st_size > 0;
  // A library in a folder (or a file) this process cannot write is opened read-only: every patch is listed, nothing
  // can be saved. The log and its index live beside the file, so a writable file in a read-only folder is read-only.
  const bool readOnly = options.readOnly || (exists && (!canWrite(path, true) || !folderWritable(path)));
  if (readOnly && !exists) {
    *error = KVError(KVError::Code::ReadOnly, "The library database \"" + path + "\" cannot be created: its folder cannot be written.");
    return nullptr;
  }
  options.readOnly = readOnly;

  std::string keptOriginal;
  Repair repair;
  bool fresh = false;
  for (int attempt = 0;; ++attempt) {
    OpeningHandle handle;
    handle.db = openConfiguredHandle(path, options, !readOnly, error, readOnly);
    if (!handle.db) return nullptr;
    Damage damage = Damage::None;
    std::string problem;
    if ((*error = examine(handle.db, path, options, &fresh, &damage, &problem))) return nullptr;
    if (damage == Damage::IndexOnly) {
      if (readOnly || attempt > 0) {
        *error = KVError(KVError::Code::Corrupt, "The library database \"" + path + "\" is damaged (" + problem + ").");
        return nullptr;
      }
      handle.close();
      if (KVError rebuilt = rebuildIndexesOnACopy(path, options, &keptOriginal, &repair)) {
        *error = KVError(KVError::Code::Corrupt, "The library database \"" + path + "\" is damaged (" + problem + "). " +
                                                     rebuilt.message());
        return nullptr;
      }
      continue;  // check the rebuilt file as any other
    }
    if (!readOnly) {
      // The file is ours (or new): switch to WAL and make sure the layout exists.
      int rc;
      {
        KVStatement wal(handle.db, "PRAGMA journal_mode=WAL", false);
        rc = wal.valid() ? wal.step() : wal.prepareResult();
        if (rc != SQLITE_ROW) {
          *error = errorFrom(handle.db, rc, path, "prepare");
          return nullptr;
        }
        if (wal.columnText(0) != "wal") {
          *error = KVError(KVError::Code::Failed, "The library database \"" + path + "\" cannot use write-ahead logging.");
          return nullptr;
        }
      }
      if (fresh) {
        char* message = nullptr;
        const std::string setup = std::string("BEGIN IMMEDIATE;") + kCreateSchema +
                                  "PRAGMA application_id = " + std::to_string(kApplicationId) +
                                  ";PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";COMMIT;";
        rc = sqlite3_exec(handle.db, setup.c_str(), nullptr, nullptr, &message);
        sqlite3_free(message);
        if (rc != SQLITE_OK) {
          *error = errorFrom(handle.db, rc, path, "create");
          sqlite3_exec(handle.db, "ROLLBACK", nullptr, nullptr, nullptr);
          return nullptr;
        }
      }
    }
    break;
  }
  auto store = std::shared_ptr<KVStore>(new KVStore(path, std::move(options)));
  store->keptOriginal_ = std::move(keptOriginal);
  store->repair_ = std::move(repair);
  return store;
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
  sqlite3* db = openConfiguredHandle(path_, options_, false, error, options_.readOnly);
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
