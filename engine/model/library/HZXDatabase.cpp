/*
 * Opens a key-value store with two connections and runs callers' bodies inside transactions on
 * them. Reads and writes share the write connection, either directly or through one serial writer
 * queue, and the direct calls wait for that queue first. The UI connection stays on a snapshot
 * that moves forward when a commit is reported, with a notification before and after the move.
 * Failures come back as a KVError, which the direct calls keep in lastError_ and the background
 * calls reduce to a bool for their callback.
 */
#include "engine/model/library/HZXDatabase.h"

#include "foundation/extensions/QRVNNotificationCenter.h"
#include "foundation/utils/QRVNDispatch.h"

#include <QVariant>

#include <stdexcept>

namespace {
const KVConnectionOptions kUIConnection{"uiDatabaseConnection", 500, 500};
const KVConnectionOptions kWriteConnection{"writeDatabaseConnection", 200, 200};
}  // namespace

std::shared_ptr<HZXDatabase> HZXDatabase::databaseWithURL(const QString& path) {
  return std::make_shared<HZXDatabase>(path, Options{});
}

std::shared_ptr<HZXDatabase> HZXDatabase::databaseWithURL(const QString& path, Options options) {
  return std::make_shared<HZXDatabase>(path, std::move(options));
}

QString HZXDatabase::storeFileNameForApplication(const QString& applicationName) {
  return QStringLiteral("%1.storedata").arg(applicationName);
}

HZXDatabase::HZXDatabase(const QString& path, Options options) : url_(path), options_(std::move(options)) {
  // Replaces any poster given in the options, and must happen before open(), which hands
  // options_.store to the store.
  if (options_.postToMainQueue) {
    options_.store.poster = [](std::function<void()> work) { QRVNDispatch::dispatchAsyncToMainQueue(std::move(work)); };
  }
  open();
}

HZXDatabase::~HZXDatabase() {
  // A write still on the writer thread completes before the connection closes: quitting loses nothing asked for.
  waitForBackgroundWork();
  close();
}

void HZXDatabase::open() {
  openError_ = {};
  if (url_.isEmpty()) {
    // No folder to keep a library in (its folder-making said why): nothing is opened, nothing is saved.
    openError_ = KVError(KVError::Code::CannotOpen, "There is no folder for the library, so nothing is saved in this run.");
    qWarning("[WARN]: %s", openError_.message().c_str());
    return;
  }
  store_ = KVStore::open(url_.toStdString(), &openError_, options_.store);
  if (!store_) {
    qCritical("[ERROR]: %s", openError_.message().c_str());
    return;
  }
  KVError error;
  write_ = store_->newConnection(kWriteConnection, &error);
  // The UI connection is tried only after the write connection opened, so error holds the first
  // failure. Either failure closes everything again, which makes isOpen() false.
  if (write_) ui_ = store_->newConnection(kUIConnection, &error);
  if (!write_ || !ui_) {
    openError_ = error;
    qCritical("[ERROR]: %s", error.message().c_str());
    close();
    return;
  }
  // Registered before the snapshot is taken, so a commit landing in between is still reported. The
  // callback holds this, so close() removes it.
  observer_ = store_->addModificationObserver([this](const KVChangeSet&) { storeDidCommit(); });
  ui_->setRaiseOnImplicitEndOfLongLivedRead(true);
  ui_->beginLongLivedReadTransaction(&error);
  if (error) qWarning("[WARN]: %s", error.message().c_str());
}

// Also runs on a half-opened database, so each step accepts a member that is still empty. The
// connections are released before the store.
void HZXDatabase::close() {
  if (store_ && observer_) store_->removeModificationObserver(observer_);
  observer_ = 0;
  ui_.reset();
  write_.reset();
  store_.reset();
}

void HZXDatabase::storeDidCommit() {
  if (!ui_) return;
  // Posted before the snapshot moves: listeners can still read the old state through readUI()
  // here, and the new state once the second notification arrives.
  QRVNNotificationCenter::defaultCenter().post(QString::fromUtf8(HZXDatabaseConnectionWillUpdateNotification), this);
  KVError error;
  std::vector<KVChangeSet> changes = ui_->beginLongLivedReadTransaction(&error);
  if (error) qWarning("[WARN]: %s", error.message().c_str());
  QVariantMap userInfo;
  userInfo.insert(QStringLiteral("notifications"), QVariant::fromValue(changes));
  QRVNNotificationCenter::defaultCenter().post(QString::fromUtf8(HZXDatabaseConnectionDidUpdateNotification), this,
                                               userInfo);
}

// Returns its error instead of setting lastError_, because the writer thread runs this too and
// lastError_ belongs to the direct callers.
KVError HZXDatabase::runWrite(const std::function<void(HZXDatabaseTransaction&)>& body) {
  if (!write_) {
    return openError_.ok() ? KVError(KVError::Code::Unavailable, "The library database is not open.") : openError_;
  }
  bool archiveFailed = false;
  KVError error;
  try {
    error = write_->readWrite([&](KVReadWriteTransaction& transaction) {
      HZXDatabaseTransaction wrapped(transaction, &transaction, options_.codec);
      body(wrapped);
      // Copied out because the wrapper ends with this lambda, and the flag is needed after the
      // transaction.
      archiveFailed = wrapped.archiveFailed();
    });
  } catch (const std::logic_error&) {
    throw;  // a programming error: a nested transaction, a write in a read
  } catch (const std::exception& exception) {
    error = KVError(KVError::Code::Failed, std::string("Saving to the library failed: ") + exception.what());
  }
  // An error from the store takes precedence; the archive flag counts only when the store reported
  // none.
  if (!error && archiveFailed) {
    error = KVError(KVError::Code::Failed, "An object could not be archived; nothing was saved to the library.");
  }
  if (error) qCritical("[ERROR]: %s", error.message().c_str());
  return error;
}

KVError HZXDatabase::runRead(const std::function<void(HZXDatabaseTransaction&)>& body) {
  if (!write_) {
    return openError_.ok() ? KVError(KVError::Code::Unavailable, "The library database is not open.") : openError_;
  }
  KVError error = write_->read([&](KVReadTransaction& transaction) {
    // The null second argument leaves the wrapper without a read-write transaction.
    HZXDatabaseTransaction wrapped(transaction, nullptr, options_.codec);
    body(wrapped);
  });
  if (error) qCritical("[ERROR]: %s", error.message().c_str());
  return error;
}

bool HZXDatabase::write(const std::function<void(HZXDatabaseTransaction&)>& body) {
  // Keeps the order of requests: with write A queued in the background, a direct write B starts
  // only after A has ended, and the two threads do not use the connection at once.
  waitForBackgroundWork();
  lastError_ = runWrite(body);
  return lastError_.ok();
}

bool HZXDatabase::read(const std::function<void(HZXDatabaseTransaction&)>& body) {
  waitForBackgroundWork();
  lastError_ = runRead(body);
  return lastError_.ok();
}

void HZXDatabase::writeInBackground(std::function<void(HZXDatabaseTransaction&)> body, std::function<void(bool)> done) {
  if (!writer_) writer_ = QRVNDispatch::dispatchWithSerialQueue("Library writes");
  // Counted before the task is queued, so a quick task cannot take the count below zero. Two
  // queued writes give 2, then 1 and 0 as each ends.
  pending_.fetch_add(1);
  writer_->dispatchAsyncToQueue([this, body = std::move(body), done = std::move(done)] {
    const bool committed = runWrite(body).ok();
    pending_.fetch_sub(1);
    // Captures only done and the result, not this, so the callback can run after the database is
    // gone.
    if (done) QRVNDispatch::dispatchAsyncToMainQueue([done, committed] { done(committed); });
  });
}

void HZXDatabase::readInBackground(std::function<void(HZXDatabaseTransaction&)> body, std::function<void(bool)> done) {
  // Shares the queue and counter of the background writes, which is why it sees those handed over
  // earlier.
  if (!writer_) writer_ = QRVNDispatch::dispatchWithSerialQueue("Library writes");
  pending_.fetch_add(1);
  writer_->dispatchAsyncToQueue([this, body = std::move(body), done = std::move(done)] {
    const bool ran = runRead(body).ok();
    pending_.fetch_sub(1);
    if (done) QRVNDispatch::dispatchAsyncToMainQueue([done, ran] { done(ran); });
  });
}

void HZXDatabase::waitForBackgroundWork() {
  // The writer runs its tasks in order: an empty one after them returns once they have all ended.
  if (writer_ && pending_.load() > 0) writer_->dispatchSyncToQueue([] {});
}

// Does not wait for background work; a fresh commit becomes visible here only after
// storeDidCommit() has moved the snapshot.
bool HZXDatabase::readUI(const std::function<void(HZXDatabaseTransaction&)>& body) {
  if (!ui_) {
    lastError_ = openError_.ok() ? KVError(KVError::Code::Unavailable, "The library database is not open.") : openError_;
    return false;
  }
  lastError_ = ui_->read([&](KVReadTransaction& transaction) {
    HZXDatabaseTransaction wrapped(transaction, nullptr, options_.codec);
    body(wrapped);
  });
  return lastError_.ok();
}

QString HZXDatabase::startNewLibraryKeepingOldFile() {
  if (isOpen()) {
    lastError_ = KVError(KVError::Code::Failed, "The library database is open; nothing was moved.");
    return {};
  }
  KVError error;
  const std::string kept = KVStore::moveAside(url_.toStdString(), &error);
  // An empty path with the code CannotOpen does not stop the restart: open() is still tried. Any
  // other code ends here with the file not replaced.
  if (kept.empty() && error.code() != KVError::Code::CannotOpen) {
    lastError_ = error;
    qCritical("[ERROR]: %s", error.message().c_str());
    return {};
  }
  open();
  lastError_ = openError_;
  if (!isOpen()) return {};
  if (!kept.empty()) qWarning("[WARN]: The unreadable library was kept as %s.", kept.c_str());
  // Empty also when a new library opened but no old file was kept, so callers tell success by
  // isOpen() or lastError().
  return QString::fromStdString(kept);
}
