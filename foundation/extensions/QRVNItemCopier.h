#pragma once

#include <QString>

// The one atomic copier of files and folders (QRVNFileManager::copyFile, patch data folders, packages), safe for
// items that come from outside (an imported package):
// - nothing outside the source is ever read: symbolic links (to files or folders, inside or at the top) and
//   special files (FIFOs, sockets, devices) are skipped, never followed, and files are opened without following
//   links and without waiting;
// - the copy is made in a temporary folder beside the destination and then put in its place, so the destination is
//   either the old item or the complete new one, never half of each;
// - a source that is missing or is itself a link or a special file copies nothing and answers true with
//   copiedAnything() false.
// Any thread, one copy at a time per object.
class QRVNItemCopier {
 public:
  // Copies a regular file or a folder (with everything below it) over the destination. Answers false (error() says
  // why) when the copy could not be made; the destination is then unchanged.
  bool copyItem(const QString& source, const QString& destination);

  bool copiedAnything() const { return copiedAnything_; }
  int skippedEntries() const { return skipped_; }
  const QString& error() const { return error_; }

 private:
  bool copyTree(const QString& source, const QString& destination, int depth);
  bool copyRegularFile(const QString& source, const QString& destination);

  bool copiedAnything_ = false;
  int skipped_ = 0;
  QString error_;
};
