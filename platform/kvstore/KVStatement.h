#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQL statement, owned. Values reach SQL only through bind(): the statement text is always a
// constant of this layer, never built from a key, a collection name or a value.
// Used by one thread at a time (the connection that owns it holds its lock).
class KVStatement {
 public:
  KVStatement() = default;
  // Prepares `sql`; on failure valid() is false and prepareResult() tells why.
  KVStatement(sqlite3* db, const char* sql, bool persistent);
  ~KVStatement();
  KVStatement(const KVStatement&) = delete;
  KVStatement& operator=(const KVStatement&) = delete;
  KVStatement(KVStatement&& other) noexcept;
  KVStatement& operator=(KVStatement&& other) noexcept;

  bool valid() const { return stmt_ != nullptr; }
  int prepareResult() const { return prepareResult_; }

  // Parameters are numbered from 1, as in SQLite.
  void bindText(int index, std::string_view text);
  void bindBlob(int index, const std::vector<std::uint8_t>& bytes);
  void bindInt64(int index, std::int64_t value);
  void bindNull(int index);

  // Returns the SQLite result of one step: SQLITE_ROW, SQLITE_DONE or an error.
  int step();
  // Ready for the next use with new bindings.
  void reset();

  std::string columnText(int column) const;
  std::vector<std::uint8_t> columnBlob(int column) const;
  std::int64_t columnInt64(int column) const;
  bool columnIsNull(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int prepareResult_ = 0;
};
