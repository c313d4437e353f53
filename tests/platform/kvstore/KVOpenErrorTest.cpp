/*
 * Feeds the store files it must refuse and checks the error code, the message and that the bytes
 * stay unchanged. Each bad file is described by a case holding a builder function and the expected
 * code, and one parameterized test runs them all. That test then moves the refused file aside and
 * makes a new library at the same path. Separate tests cover paths that cannot be opened, an empty
 * file, and a log lying beside the file.
 */
#include "tests/platform/kvstore/KVTestSupport.h"

#include <sqlite3.h>

#include <functional>
#include <random>

using namespace kvtest;

namespace {

// Goes through SQLite directly, which can produce files the store itself would not write, such as
// foreign tables or a changed user_version.
void rawExec(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  // SQLite allocates the message, so it is released with sqlite3_free, which accepts the null left
  // after success.
  sqlite3_free(message);
  sqlite3_close(db);
}

// A closed store holding a few hundred rows, so the file has many pages.
void makeLibrary(const std::string& path) {
  auto store = openOrFail(path);
  auto connection = connect(store);
  connection->readWrite([](KVReadWriteTransaction& t) {
    // 300 values of 200 bytes make 60000 bytes, well beyond offset 24576, where the furthest
    // damage done by the cases below ends.
    for (int i = 0; i < 300; ++i) t.setData("key" + std::to_string(i), "patches", KVBytes(200, std::uint8_t(i)));
  });
}

void overwrite(const std::string& path, size_t offset, size_t length) {
  std::string contents = readFile(path);
  // The fixed seed writes the same junk on each run, so a failure can be repeated.
  std::mt19937 random(7);
  // Stops at the end of the contents: the file is never made longer, and a range starting past its
  // end changes nothing.
  for (size_t i = offset; i < offset + length && i < contents.size(); ++i) contents[i] = char(random());
  writeFile(path, contents);
}

struct BadFileCase {
  // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::function<void(const std::string& path)> make;
  KVError::Code expected;
  // Asks for the check at open, for damage that opening alone is not expected to report.
  bool verifyOnOpen;
};

class KVOpenErrorTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(KVOpenErrorTest, refusesTheFileWithAClearErrorAndNeverWritesToIt) {
  TempDir dir;
  const std::string path = dir.file("Vexel.storedata");
  GetParam().make(path);
  // Taken after the builder and before the open, this copy is the reference for both the refused
  // file and the one moved aside.
  const std::string before = readFile(path);

  KVError error;
  KVStoreOptions options;
  options.verifyOnOpen = GetParam().verifyOnOpen;
  EXPECT_EQ(KVStore::open(path, &error, options), nullptr);
  EXPECT_EQ(error.code(), GetParam().expected) << KVError::codeName(error.code()) << ": " << error.message();
  EXPECT_NE(error.message().find(path), std::string::npos) << "the message names the file: " << error.message();
  EXPECT_EQ(readFile(path), before) << "a refused file must stay byte for byte as it was";

  // Kept aside, the user's bytes survive and a new library can be made in its place.
  const std::string kept = KVStore::moveAside(path, &error);
  ASSERT_FALSE(kept.empty()) << error.message();
  EXPECT_EQ(readFile(kept), before);
  EXPECT_FALSE(std::filesystem::exists(path));
  auto fresh = openOrFail(path);
  ASSERT_TRUE(fresh);
  auto connection = connect(fresh);
  // An empty list shows that nothing of the refused file found its way into the new library.
  connection->read([](KVReadTransaction& t) { EXPECT_TRUE(t.allCollections().empty()); });
}

INSTANTIATE_TEST_SUITE_P(
    BadFiles, KVOpenErrorTest,
    ::testing::Values(
        BadFileCase{"textFile", [](const std::string& p) { writeFile(p, "my notes, not a database\n"); },
                    KVError::Code::NotADatabase, false},
        BadFileCase{"headerOnly", [](const std::string& p) { writeFile(p, std::string("SQLite format 3\0", 16)); },
                    KVError::Code::NotADatabase, false},
        BadFileCase{"randomBytes",
                    [](const std::string& p) {
                      // The file gets its full length first, because overwrite only replaces bytes
                      // that exist.
                      writeFile(p, std::string(8192, 'x'));
                      overwrite(p, 0, 8192);
                    },
                    KVError::Code::NotADatabase, false},
        BadFileCase{"anotherProgramsDatabase",
                    [](const std::string& p) {
                      rawExec(p, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('keep me');");
                    },
                    KVError::Code::NotALibrary, false},
        BadFileCase{"newerLayout",
                    [](const std::string& p) {
                      makeLibrary(p);
                      rawExec(p, "PRAGMA user_version = 99;");
                    },
                    KVError::Code::NewerVersion, false},
        BadFileCase{"damagedFirstPage",
                    [](const std::string& p) {
                      makeLibrary(p);
                      // Bytes 100 to 3999 are replaced. The first 100, SQLite's database header,
                      // stay intact, so the file still passes for a database and the expected code
                      // is Corrupt, not NotADatabase.
                      overwrite(p, 100, 3900);
                    },
                    KVError::Code::Corrupt, false},
        BadFileCase{"damagedDataPage",
                    [](const std::string& p) {
                      makeLibrary(p);
                      // Replaces bytes 20480 to 24575 and leaves the start of the file alone,
                      // which is why this case turns verifyOnOpen on.
                      overwrite(p, 4096 * 5, 4096);
                    },
                    KVError::Code::Corrupt, true}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST(KVOpenError, folderInThePlaceOfTheFileCannotBeOpened) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("Vexel.storedata"));
  KVError error;
  EXPECT_EQ(KVStore::open(dir.file("Vexel.storedata"), &error), nullptr);
  EXPECT_EQ(error.code(), KVError::Code::CannotOpen);
}

TEST(KVOpenError, missingFolderCannotBeOpened) {
  TempDir dir;
  KVError error;
  EXPECT_EQ(KVStore::open(dir.file("absent/Vexel.storedata"), &error), nullptr);
  EXPECT_EQ(error.code(), KVError::Code::CannotOpen) << error.message();
  // A failed open must not create the missing folder as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir.file("absent")));
}

TEST(KVOpenError, emptyFileBecomesANewLibrary) {
  TempDir dir;
  // SQLite treats a file of zero length as a new database, unlike the text file above, which is
  // refused.
  writeFile(dir.file("Vexel.storedata"), "");
  auto store = openOrFail(dir.file("Vexel.storedata"));
  ASSERT_TRUE(store);
  auto connection = connect(store);
  EXPECT_TRUE(connection->readWrite([](KVReadWriteTransaction& t) { t.setData("k", "c", bytes("v")); }).ok());
}

TEST(KVOpenError, movingAsideKeepsTheLogBesideTheKeptFile) {
  TempDir dir;
  const std::string path = dir.file("Vexel.storedata");
  writeFile(path, "not a database");
  writeFile(path + "-wal", "log");
  KVError error;
  const std::string kept = KVStore::moveAside(path, &error);
  ASSERT_FALSE(kept.empty());
  // SQLite finds a log by the database's name plus "-wal", so the log has to take the kept file's
  // new name to stay with it. Left at the old path, it would lie beside the next library made
  // there.
  EXPECT_EQ(readFile(kept + "-wal"), "log");
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  // Twice in the same second: the second gets its own name.
  writeFile(path, "again");
  const std::string second = KVStore::moveAside(path, &error);
  EXPECT_NE(second, kept);
  EXPECT_EQ(readFile(second), "again");
}

}  // namespace
