#pragma once

#include "platform/kvstore/KVConnection.h"
#include "platform/kvstore/KVReadTransaction.h"
#include "platform/kvstore/KVReadWriteTransaction.h"
#include "platform/kvstore/KVStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

}  // namespace kvtest
