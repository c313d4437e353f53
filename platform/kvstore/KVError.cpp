/*
 * Translates SQLite result codes into the store's own error codes, and those codes into fixed
 * English names.
 */
#include "platform/kvstore/KVError.h"

#include <sqlite3.h>

const char* KVError::codeName(Code code) {
  switch (code) {
    case Code::None: return "none";
    case Code::CannotOpen: return "cannot open";
    case Code::NotADatabase: return "not a database";
    case Code::NotALibrary: return "not a library database";
    case Code::Corrupt: return "corrupt";
    case Code::NewerVersion: return "newer version";
    case Code::DiskFull: return "disk full";
    case Code::ReadOnly: return "read-only";
    case Code::Busy: return "busy";
    case Code::IOError: return "i/o error";
    case Code::Unavailable: return "unavailable";
    case Code::Failed: return "failed";
  }
  // Reached only by a value outside the enumeration, since the switch names every enumerator.
  return "unknown";
}

KVError::Code KVError::codeFromSQLite(int sqliteResult) {
  // The low byte is the primary code; extended codes add detail above it. SQLITE_IOERR_READ is
  // 266, and 266 & 0xff is 10, SQLITE_IOERR, so it becomes IOError.
  switch (sqliteResult & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return Code::None;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return Code::CannotOpen;
    case SQLITE_NOTADB: return Code::NotADatabase;
    case SQLITE_CORRUPT: return Code::Corrupt;
    case SQLITE_FULL: return Code::DiskFull;
    case SQLITE_READONLY: return Code::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Code::Busy;
    case SQLITE_IOERR: return Code::IOError;
    default: return Code::Failed;
  }
}
