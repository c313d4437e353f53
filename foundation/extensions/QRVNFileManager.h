#pragma once
// File-system helpers. Paths are absolute local paths. Operations that may present an error to the user
// (folder creation, temporary folder, deletion, atomic copy) are called on the GUI thread; the queries and
// zipping may run on any thread. Every operation that can fail answers whether it succeeded.

#include <QString>
#include <QStringList>

#include <optional>

class QRVNFileManager {
public:
    // The user's desktop folder, as the session names it (it may not exist yet). Read afresh on every call.
    static QString desktopDirectory();

    // True when a folder stands at the path, or was created there with all missing parents. A file in the
    // way presents "Could not create a necessary folder - found a file instead (<path>)." (code 101) and
    // answers false; any other failure presents the system's reason and answers false.
    static bool createDirectoryIfItDoesNotExist(const QString& path);

    // A new folder named by a unique string inside the system's temporary folder; none when it could not
    // be made (the failure has been presented).
    static std::optional<QString> createTemporaryDirectory();

    // Removes a folder and its contents when its parent allows removal; a failure is presented. Answers
    // true when the folder is gone (or was never there).
    static bool deleteDirectory(const QString& path);

    // True when something exists at the path and is a folder.
    static bool isDirectory(const QString& path);

    // The folder's entries (full paths, shallow, hidden files included, sorted by name); an empty list when
    // the path is not a folder; none when listing it fails.
    static std::optional<QStringList> filesInDirectory(const QString& path);
    // The entries whose extension (after the last dot) equals the given one exactly, case included.
    static std::optional<QStringList> filesInDirectory(const QString& path, const QString& extension);

    // Copies a file or a folder over destination atomically (QRVNItemCopier): the copy is made next to the
    // destination and put in its place, so the destination is either the old item or the whole new one; links
    // and special files are never followed. Failures are presented (an unreadable source is not) and answer false.
    static bool copyFile(const QString& source, const QString& destination);

    // Runs /usr/bin/zip in the folder with "-r", the archive path, "--" and the names (never through a shell,
    // so no name is read as an option); blocks until it exits. True only when zip exited normally with 0.
    static bool zipFilesNamed(const QStringList& names, const QString& folder, const QString& archive);

    // True when the file begins with the bytes 50 4B 03 04; false when shorter or unreadable.
    static bool isZipFile(const QString& path);
};
