#pragma once

#include "platform/kvstore/KVConnection.h"
#include "platform/kvstore/KVReadTransaction.h"
#include "platform/kvstore/KVReadWriteTransaction.h"
#include "platform/kvstore/KVStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kvtest {

// A fresh folder below VEXEL_TEST_TMP (or the system's temporary folder), removed when the test ends.
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("VEXEL_TEST_TMP");
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "kvstore-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed in " << root;
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline KVBytes bytes(const std::string& text) { return KVBytes(text.begin(), text.end()); }
inline std::string text(const KVValue& value) { return value ? std::string(value->begin(), value->end()) : "<none>"; }

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void writeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

inline std::shared_ptr<KVStore> openOrFail(const std::string& path, KVStoreOptions options = {}) {
  KVError error;
  auto store = KVStore::open(path, &error, std::move(options));
  EXPECT_TRUE(store) << error.message();
  return store;
}

inline std::unique_ptr<KVConnection> connect(const std::shared_ptr<KVStore>& store, const std::string& name = "test") {
  KVError error;
  auto connection = store->newConnection({name, 100, 100}, &error);
  EXPECT_TRUE(connection) << error.message();
  return connection;
}

// The leaf pages of a table or index of the library file, in page order, as SQLite's page statistics list them.
inline void leafPages(const std::string& path, const std::string& name, std::vector<int>* pages) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf' ORDER BY pageno", -1,
                               &statement, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(statement) == SQLITE_ROW) pages->push_back(sqlite3_column_int(statement, 0));
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

// Changes one character of the key inside many entries of the (collection, key) index, as flipped bits in the
// index's pages would: the table still holds every row, the index no longer agrees with it.
inline void damageTheKeyIndex(const std::string& path, const std::string& collection) {
  std::vector<int> pages;
  ASSERT_NO_FATAL_FAILURE(leafPages(path, "sqlite_autoindex_kv_1", &pages));
  ASSERT_FALSE(pages.empty());
  std::string contents = readFile(path);
  const size_t pageSize = 4096;
  for (int page : pages) {
    const size_t base = (static_cast<size_t>(page) - 1) * pageSize;
    const auto byteAt = [&](size_t at) { return static_cast<unsigned char>(contents[base + at]); };
    ASSERT_EQ(byteAt(0), 0x0A) << "an index leaf page";
    const int cells = (byteAt(3) << 8) | byteAt(4);
    for (int cell = 0; cell < cells; cell += 2) {
      const size_t at = (byteAt(8 + 2 * cell) << 8) | byteAt(9 + 2 * cell);
      // Cell: payload size (1 byte here), record header (size, then serial types), collection, key, rowid.
      const size_t header = byteAt(at + 1);
      const size_t keyText = at + 1 + header + collection.size();
      char& c = contents[base + keyText + 7];   // a character inside the key
      c = c == '9' ? '0' : c == 'Z' || c == 'z' ? char(c - 1) : char(c + 1);
    }
  }
  writeFile(path, contents);
}

// Flips one bit in the collection name of the first row the table holds in `collection`, as a flipped bit in
// a table page would: the key index still lists the row under `collection`, the table under another name.
inline void damageARowsCollection(const std::string& path, const std::string& collection) {
  std::vector<int> pages;
  ASSERT_NO_FATAL_FAILURE(leafPages(path, "kv", &pages));
  std::string contents = readFile(path);
  const size_t pageSize = 4096;
  for (int page : pages) {
    const size_t base = (static_cast<size_t>(page) - 1) * pageSize;
    const size_t at = contents.substr(base, pageSize).find(collection);
    if (at == std::string::npos) continue;
    contents[base + at + collection.size() - 1] ^= 0x01;
    writeFile(path, contents);
    return;
  }
  FAIL() << "no row of " << collection << " in the table's pages";
}

}  // namespace kvtest
