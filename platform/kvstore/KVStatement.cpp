/*
 * Wraps one prepared SQLite statement so that a single owner finalizes it. A use binds parameters,
 * steps, reads columns while step() answers SQLITE_ROW, then resets before new bindings.
 */
#include "platform/kvstore/KVStatement.h"

#include <sqlite3.h>

#include <utility>

KVStatement::KVStatement(sqlite3* db, const char* sql, bool persistent) {
  prepareResult_ = sqlite3_prepare_v3(db, sql, -1, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt_, nullptr);
  if (prepareResult_ != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

KVStatement::~KVStatement() { sqlite3_finalize(stmt_); }

// The source is left null, and finalizing null does nothing, so its destructor cannot free the
// statement taken here.
KVStatement::KVStatement(KVStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), prepareResult_(other.prepareResult_) {}

KVStatement& KVStatement::operator=(KVStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
    prepareResult_ = other.prepareResult_;
  }
  return *this;
}

void KVStatement::bindText(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the view need not outlive it.
  sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void KVStatement::bindBlob(int index, const std::vector<std::uint8_t>& bytes) {
  // An empty value is still a value (not NULL): bind a zero-length blob.
  if (bytes.empty()) {
    sqlite3_bind_zeroblob(stmt_, index, 0);
    return;
  }
  sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

void KVStatement::bindInt64(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void KVStatement::bindNull(int index) { sqlite3_bind_null(stmt_, index); }

int KVStatement::step() { return sqlite3_step(stmt_); }

void KVStatement::reset() {
  sqlite3_reset(stmt_);
  // A reset alone keeps the old bindings; once cleared, a parameter not bound again reads as NULL.
  sqlite3_clear_bindings(stmt_);
}

std::string KVStatement::columnText(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (!text) return {};
  // The length is asked after the text, because fetching as UTF-8 may convert the value and change
  // its byte count.
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::vector<std::uint8_t> KVStatement::columnBlob(int column) const {
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
  const int length = sqlite3_column_bytes(stmt_, column);
  // NULL and a zero-length blob both come back empty; columnIsNull() tells them apart.
  if (!bytes || length <= 0) return {};
  return std::vector<std::uint8_t>(bytes, bytes + length);
}

std::int64_t KVStatement::columnInt64(int column) const { return sqlite3_column_int64(stmt_, column); }

bool KVStatement::columnIsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
