#pragma once

#include <QString>

// Copies a patch's data folder (its previews and other files) into another patch's data folder, safely for folders
// that come from outside (an imported package):
// - nothing outside the source folder is ever read: symbolic links (to files or folders, inside or at the top) and
//   special files are skipped, never followed, and files are opened without following links;
// - the copy is made in a temporary folder beside the destination and then put in its place, so the destination is
//   either the old folder or the complete new one, never half of each;
// - a source that is missing or is itself a link copies nothing and answers true with copiedAnything() false.
// Main thread (any thread, one copy at a time per object).
class HZXPatchDataCopier {
 public:
  // Answers false (error() says why) when the copy could not be made; the destination is then unchanged.
  bool copyFolder(const QString& source, const QString& destination);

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
