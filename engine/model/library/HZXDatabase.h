#pragma once

#include "engine/model/library/HZXDatabaseCodec.h"
#include "engine/model/library/HZXDatabaseKeys.h"
#include "engine/model/library/HZXDatabaseTransaction.h"
#include "platform/kvstore/KVConnection.h"
#include "platform/kvstore/KVStore.h"

#include "foundation/utils/QRVNDispatch.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The engine's single persistent store of library and rack state, over our key-value store (platform/kvstore):
// a write connection through which every read and write of the rack controller and the library runs, and a UI
// connection held on a long-lived read transaction for readers that want a stable view.
//
// A file that cannot be opened (not a database, damaged, from a newer version, unreadable) leaves the database
// unavailable: isOpen() is false, openError() says why, nothing is ever written over the file, and every write()
// answers false without running its callback (the library tells the user). startNewLibraryKeepingOldFile() moves
// the refused file aside and opens a new one in its place. An empty path (no folder for the library could be made)
// opens nothing and is unavailable the same way; there is no file to keep or replace.
//
// Main thread: write() and readUI() are called there; change notifications arrive there (through the main queue).
// writeInBackground() hands a write to the database's own writer thread (in the order asked); write(), read() and the
// destructor first wait for the writes handed over so far, so a reader still sees every write asked for before it
// and closing the database (the program quitting) completes every write in flight.
class HZXDatabase : public QObject {
 public:
  struct Options {
    HZXDatabaseCodec codec = HZXDatabaseCodec::keyedArchive();
    // Its poster defaults to the application's main queue. The file is checked whole when it is opened, so that a
    // library damaged anywhere is refused (and kept) before anything is written into it.
    KVStoreOptions store = [] {
      KVStoreOptions options;
      options.verifyOnOpen = true;
      return options;
    }();
    bool postToMainQueue = true;  // false: notifications are delivered with the store's own poster (tests)
  };

  static std::shared_ptr<HZXDatabase> databaseWithURL(const QString& path);
  static std::shared_ptr<HZXDatabase> databaseWithURL(const QString& path, Options options);
  // "%@.storedata" with the application name in place of "%@".
  static QString storeFileNameForApplication(const QString& applicationName);
  // The application's store file: storeFileNameForApplication(appName) in the application files folder;
  // nothing when that folder cannot be had.
  static std::optional<QString> applicationDatabasePath();

  HZXDatabase(const QString& path, Options options);
  ~HZXDatabase() override;

  const QString& url() const { return url_; }
  bool isOpen() const { return store_ != nullptr; }
  // Open, but its file or folder cannot be written: reads work, every write() answers false.
  bool isReadOnly() const { return store_ && store_->readOnly(); }
  // Where the file as it was is kept when opening found a damaged index and rebuilt it; empty otherwise.
  QString keptOriginalAfterRepair() const { return store_ ? QString::fromStdString(store_->keptOriginal()) : QString(); }
  // The rows per collection before and after that repair (see KVStore::Repair); empty when nothing was rebuilt.
  KVStore::Repair repairAtOpen() const { return store_ ? store_->repair() : KVStore::Repair{}; }
  // Why the file could not be opened; ok() when it is open.
  const KVError& openError() const { return openError_; }
  // Why the last write() or readUI() answered false; ok() after one that succeeded.
  const KVError& lastError() const { return lastError_; }

  // Runs `body` synchronously in one read-write transaction on the write connection. Answers whether it ran and
  // was committed; false without running it when the database is unavailable.
  bool write(const std::function<void(HZXDatabaseTransaction&)>& body);
  // Runs `body` synchronously in one read transaction on the write connection (it sees every commit so far and
  // takes no write lock, so it also reads a library that cannot be written). Answers whether it ran.
  bool read(const std::function<void(HZXDatabaseTransaction&)>& body);
  // Runs `body` later in one read-write transaction on the write connection, on the writer thread, after every write
  // handed over before it; then `done` (when given) on the main queue with whether it was committed. `body` runs off
  // the main thread: it may touch only what it owns (copies of the objects it stores), never live state.
  void writeInBackground(std::function<void(HZXDatabaseTransaction&)> body, std::function<void(bool)> done = {});
  // Runs `body` later in one read transaction on the write connection, on the writer thread (it sees every write
  // handed over before it); then `done` on the main queue with whether it ran. `body` runs off the main thread.
  void readInBackground(std::function<void(HZXDatabaseTransaction&)> body, std::function<void(bool)> done);
  // Waits until every write and read handed to the writer thread so far has ended (main thread).
  void waitForBackgroundWork();
  // Writes and reads handed to the writer thread and not ended yet.
  int backgroundWorkPending() const { return pending_.load(); }

  // Runs `body` in a read transaction on the UI connection, which sees its long-lived snapshot.
  bool readUI(const std::function<void(HZXDatabaseTransaction&)>& body);

  KVConnection* uiDatabaseConnection() const { return ui_.get(); }
  KVConnection* writeDatabaseConnection() const { return write_.get(); }
  const std::shared_ptr<KVStore>& db() const { return store_; }

  // Moves the file that could not be opened aside (it is kept, renamed "<file>.unreadable-<date>-<time>") and
  // opens a new, empty library in its place. Answers the kept file's path, or "" (see lastError()).
  QString startNewLibraryKeepingOldFile();

 private:
  void open();
  void close();
  void storeDidCommit();
  // The transactions themselves; they touch no member but the connection (the writer thread runs them too).
  KVError runWrite(const std::function<void(HZXDatabaseTransaction&)>& body);
  KVError runRead(const std::function<void(HZXDatabaseTransaction&)>& body);

  QString url_;
  Options options_;
  KVError openError_;
  KVError lastError_;
  std::shared_ptr<KVStore> store_;
  std::unique_ptr<KVConnection> write_;
  std::unique_ptr<KVConnection> ui_;
  KVStore::ObserverId observer_ = 0;
  std::shared_ptr<QRVNDispatch> writer_;  // made with the first background write
  std::atomic<int> pending_{0};
};
