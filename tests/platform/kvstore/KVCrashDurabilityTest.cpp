/*
 * Forks a child that commits numbered transactions without end, kills it after a random delay,
 * then reopens the same file in the parent and checks what survived. The child reports each number
 * through a pipe once its commit has returned, so the parent knows the least that must be stored.
 * Contents follow from the number alone, which lets the parent recompute every expected row. The
 * variable next carries the count of stored transactions from one round to the following one, so
 * all rounds build on a single growing file.
 */
#include "tests/platform/kvstore/KVTestSupport.h"

#include <sqlite3.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>

using namespace kvtest;

namespace {

// The value of transaction i: its size and bytes follow from i, so a reader can tell a whole value from a torn one.
KVBytes valueFor(std::uint64_t i) {
  // Sizes run from 1 to 30000 bytes: transaction 0 gives 1 byte, 1 gives 7920 and 4 gives 31676 %
  // 30000 + 1 = 1677.
  const size_t size = 1 + (i * 7919) % 30000;  // up to several pages
  KVBytes value(size);
  for (size_t b = 0; b < size; ++b) value[b] = std::uint8_t((i * 31 + b) & 0xff);
  return value;
}

std::string number(std::uint64_t i) { return std::to_string(i); }

// Child: commits transactions start, start+1, ... for ever, writing each number to `ack` after its commit returned.
[[noreturn]] void runWriter(const std::string& path, std::uint64_t start, int ack) {
  KVError error;
  auto store = KVStore::open(path, &error);
  // _exit skips the exit handlers and stream buffers inherited from the parent by fork. Codes 2 to
  // 5 tell the steps apart in the parent's failure message.
  if (!store) _exit(2);
  auto connection = store->newConnection({"writer", 10, 10}, &error);
  if (!connection) _exit(3);
  for (std::uint64_t i = start;; ++i) {
    error = connection->readWrite([&](KVReadWriteTransaction& t) {
      t.setData("k" + number(i), "main", valueFor(i), bytes(number(i)));
      t.setData("k" + number(i), "side", bytes("side " + number(i)));
      t.setData("last", "meta", bytes(number(i)));
      // Transaction 5 removes the side row of 3, 10 that of 8. The test i > 2 keeps i - 2 from
      // wrapping round at transaction 0, since i is unsigned.
      if (i % 5 == 0 && i > 2) t.removeKey("k" + number(i - 2), "side");  // removals must hold too
    });
    if (error) _exit(4);
    // This must follow the commit: a number sent earlier would promise a transaction that may not
    // be stored. Eight bytes are below PIPE_BUF, so the pipe takes them whole or not at all, even
    // when the kill lands here.
    if (write(ack, &i, sizeof i) != sizeof i) _exit(5);
  }
}

std::string integrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return "cannot open";
  sqlite3_stmt* statement = nullptr;
  std::string verdict = "no answer";
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  }
  // The statement has to go first, because sqlite3_close refuses a handle that still has one.
  // Finalizing null, after a failed prepare, does nothing.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return verdict;
}

TEST(KVCrashDurability, writerKilledAtRandomMomentsLosesNoCommittedTransaction) {
  TempDir dir;
  const std::string path = dir.file("Vexel.storedata");
  std::mt19937 random(20261219);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  std::uint64_t next = 0;  // first transaction the next writer commits
  int rounds = 0;
  int killsMidRun = 0;

  while (rounds < 100 && std::chrono::steady_clock::now() < deadline) {
    ++rounds;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      runWriter(path, next, pipeEnds[1]);
    }
    // With the parent's copy of the write end closed, the child's death shows as end of file.
    close(pipeEnds[1]);

    // Let it run a random while (sometimes not even past opening), reading acknowledgements, then kill it.
    std::optional<std::uint64_t> acknowledged;
    auto readAcks = [&](int timeoutMs) {
      pollfd fd{pipeEnds[0], POLLIN, 0};
      while (poll(&fd, 1, timeoutMs) > 0) {
        std::uint64_t values[512];
        const ssize_t got = read(pipeEnds[0], values, sizeof values);
        if (got <= 0) return;
        const size_t count = size_t(got) / sizeof(std::uint64_t);
        // Numbers arrive in ascending order, so the last of a batch stands for all before it.
        if (count) acknowledged = values[count - 1];
        if (got % sizeof(std::uint64_t)) {
          ADD_FAILURE() << "torn acknowledgement";
          return;
        }
        // Only the first poll waits; later ones just empty what is already in the pipe.
        timeoutMs = 0;
      }
    };
    const auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 40000);
    while (std::chrono::steady_clock::now() < killAt) readAcks(1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // The pipe keeps its bytes after the writer dies. Reading once more after waitpid catches
    // numbers sent just before the kill, which would otherwise go unchecked.
    readAcks(0);
    close(pipeEnds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, exit status " << WEXITSTATUS(status);
    if (acknowledged) ++killsMidRun;

    // The file opens, is whole, and holds every transaction whose commit returned -- each one entirely.
    KVError error;
    auto store = KVStore::open(path, &error);
    ASSERT_TRUE(store) << "round " << rounds << ": " << error.message();
    ASSERT_EQ(integrityCheck(path), "ok") << "round " << rounds;
    auto connection = connect(store, "check");
    connection->read([&](KVReadTransaction& t) {
      const KVValue last = t.dataForKey("last", "meta");
      if (!last) {
        ASSERT_FALSE(acknowledged) << "transaction " << *acknowledged << " returned but nothing is stored";
        ASSERT_EQ(next, 0u);
        return;
      }
      const std::uint64_t stored = std::stoull(text(last));
      if (acknowledged) {
        // More may be stored than was acknowledged, as the kill can fall between a commit and its
        // write to the pipe.
        ASSERT_GE(stored, *acknowledged) << "a transaction that returned was lost";
      }
      ASSERT_GE(stored + 1, next) << "earlier rounds' transactions were lost";
      // Numbering starts at 0 and main rows are never removed, so a last number of 7 means exactly
      // 8 rows.
      ASSERT_EQ(t.numberOfKeys("main"), stored + 1) << "partial transactions or lost rows";
      // Starts at the last transaction of the round before, not at 0, which limits the work per
      // round; the row count above covers older ones.
      for (std::uint64_t i = next == 0 ? 0 : next - 1; i <= stored; ++i) {
        const KVValue value = t.dataForKey("k" + number(i), "main");
        ASSERT_TRUE(value) << "transaction " << i << " lost";
        ASSERT_TRUE(*value == valueFor(i)) << "transaction " << i << " torn";
        ASSERT_EQ(text(t.metadataForKey("k" + number(i), "main")), number(i));
        // i % 5 == 3 means i + 2 is a multiple of 5. With stored = 4, row 3 still has its side
        // entry; with stored = 5 it must be gone.
        const bool removedLater = i + 2 <= stored && i % 5 == 3;
        ASSERT_EQ(t.hasKey("k" + number(i), "side"), !removedLater) << "half of transaction " << i << " or " << i + 2;
      }
      ASSERT_FALSE(t.hasKey("k" + number(stored + 1), "main"));
      next = stored + 1;
    });
  }
  std::printf("%d rounds, %d killed while committing, %llu transactions committed\n", rounds, killsMidRun,
              static_cast<unsigned long long>(next));
  // These floors keep the test from passing when hardly any kill hit a working writer.
  EXPECT_GE(rounds, 10);
  EXPECT_GE(killsMidRun, 3) << "too few kills happened while transactions were being committed";
  EXPECT_GT(next, 20u) << "the writers committed too little for the test to mean anything";
}

}  // namespace
