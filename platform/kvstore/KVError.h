#pragma once

#include <string>

// What went wrong in the key-value store, in a form a user can be shown.
// Every operation of the store that can fail reports one of these; an ok() error means success.
class KVError {
 public:
  enum class Code {
    None = 0,
    CannotOpen,    // the file or its folder cannot be opened or created (permissions, missing folder, a folder in the way)
    NotADatabase,  // the file exists but is not an SQLite database at all
    NotALibrary,   // an SQLite database, but one written by another program
    Corrupt,       // the file is damaged
    NewerVersion,  // written by a newer version of this application; left untouched
    DiskFull,
    ReadOnly,
    Busy,          // another process holds the database locked longer than the busy timeout
    IOError,
    Unavailable,   // the store is not open (an earlier open failed)
    Failed,        // any other SQLite failure
  };

  KVError() = default;
  KVError(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  bool ok() const { return code_ == Code::None; }
  explicit operator bool() const { return !ok(); }  // true when there is an error
  Code code() const { return code_; }
  const std::string& message() const { return message_; }

  // A short English name of the code ("corrupt", "newer version", ...), for logs and tests.
  static const char* codeName(Code code);

  // Maps an SQLite result code (primary or extended) to our code.
  static Code codeFromSQLite(int sqliteResult);

 private:
  Code code_ = Code::None;
  std::string message_;
};
