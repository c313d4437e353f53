#include "foundation/extensions/QRVNItemCopier.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Deeper trees than this are not data of this application; refusing them keeps a hostile package from exhausting
// the stack.
constexpr int kMaxDepth = 32;

bool lstatPath(const QString& path, struct stat* info) { return ::lstat(QFile::encodeName(path).constData(), info) == 0; }
}  // namespace

bool QRVNItemCopier::copyItem(const QString& source, const QString& destination) {
  copiedAnything_ = false;
  skipped_ = 0;
  error_.clear();

  struct stat info {};
  if (!lstatPath(source, &info)) return true;  // nothing to copy
  if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
    ++skipped_;
    return true;  // a link or a special file: never followed, never opened
  }
  const bool isFolder = S_ISDIR(info.st_mode);

  const QFileInfo target(destination);
  const QString parent = target.absolutePath();
  // The folder that holds the destination must exist: the copy is made beside the destination, never elsewhere.
  QTemporaryDir staging(parent + QStringLiteral("/.incoming-XXXXXX"));
  if (!staging.isValid()) {
    error_ = QStringLiteral("Could not create a temporary folder in %1: %2").arg(parent, staging.errorString());
    return false;
  }
  const QString staged = staging.path() + QStringLiteral("/data");
  // The staging folder goes with its contents on failure.
  if (isFolder ? !copyTree(source, staged, 0) : !copyRegularFile(source, staged)) return false;
  if (!isFolder && !QFileInfo::exists(staged)) return true;  // the file was skipped (swapped for a link or a FIFO)

  // Put the new folder in place: the old one (if any) moves out of the way first and is removed afterwards.
  const QString old = staging.path() + QStringLiteral("/old");
  const bool hadOld = QFileInfo::exists(destination) || QFileInfo(destination).isSymLink();
  if (hadOld && ::rename(QFile::encodeName(destination).constData(), QFile::encodeName(old).constData()) != 0) {
    error_ = QStringLiteral("Could not replace %1: %2").arg(destination, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(destination).constData()) != 0) {
    error_ = QStringLiteral("Could not move the copy to %1: %2").arg(destination, QString::fromLocal8Bit(std::strerror(errno)));
    if (hadOld) ::rename(QFile::encodeName(old).constData(), QFile::encodeName(destination).constData());
    return false;
  }
  copiedAnything_ = true;
  return true;  // `staging` removes the old item with itself
}

bool QRVNItemCopier::copyTree(const QString& source, const QString& destination, int depth) {
  if (depth > kMaxDepth) {
    error_ = QStringLiteral("The folder %1 is nested too deeply.").arg(source);
    return false;
  }
  if (::mkdir(QFile::encodeName(destination).constData(), 0755) != 0) {
    error_ = QStringLiteral("Could not create %1: %2").arg(destination, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  const QDir folder(source);
  // Names only, hidden ones included; each entry is examined with lstat, so a link is seen as a link.
  const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                             QDir::Name);
  for (const QString& name : names) {
    if (name.contains(QLatin1Char('/'))) continue;
    const QString from = source + QLatin1Char('/') + name;
    const QString to = destination + QLatin1Char('/') + name;
    struct stat info {};
    if (!lstatPath(from, &info)) {
      ++skipped_;
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      if (!copyTree(from, to, depth + 1)) return false;
    } else if (S_ISREG(info.st_mode)) {
      if (!copyRegularFile(from, to)) return false;
    } else {
      ++skipped_;  // links, sockets, devices, pipes
    }
  }
  return true;
}

bool QRVNItemCopier::copyRegularFile(const QString& source, const QString& destination) {
  // O_NOFOLLOW: should the entry have been swapped for a link since it was examined, it is not opened.
  const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) {
    if (errno == ELOOP) {
      ++skipped_;
      return true;
    }
    error_ = QStringLiteral("Could not read %1: %2").arg(source, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  struct stat info {};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    ++skipped_;
    return true;
  }
  const int out = ::open(QFile::encodeName(destination).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    error_ = QStringLiteral("Could not create %1: %2").arg(destination, QString::fromLocal8Bit(std::strerror(errno)));
    ::close(in);
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer + done, size_t(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        ok = false;
        break;
      }
      done += put;
    }
    if (!ok) break;
  }
  if (ok && ::fsync(out) != 0) ok = false;
  if (!ok) error_ = QStringLiteral("Could not copy %1: %2").arg(source, QString::fromLocal8Bit(std::strerror(errno)));
  ::close(out);
  ::close(in);
  return ok;
}
