#pragma once
// Keeps one instance of the application running per user: a lock file in the user's runtime folder
// ($XDG_RUNTIME_DIR, else the temporary folder), held for the life of the process. A lock left by a crashed
// instance is taken over. The instance that holds the lock listens on a local socket beside it, so a later
// launch can hand it the files it was asked to open and end; only processes of the same user are heard, and
// only paths of existing files or folders are passed on. GUI thread.

#include <QString>
#include <QStringList>

#include <functional>

class QRVNSingleInstance {
public:
    // Takes the named lock for this process; true when taken now or already held by this process.
    static bool acquire(const QString& name);
    // Gives the lock back and stops listening (tests; the process otherwise holds it until it exits).
    static void release();
    // The lock file's path for a name, and the socket's beside it.
    static QString lockPath(const QString& name);
    static QString socketPath(const QString& name);

    // Called when launching finishes, before any window opens. When this process takes the lock, it starts
    // listening for the files later launches hand over (given to `openFiles`) and answers true. When another
    // instance holds it, the files (absolute paths) are handed to that one and the answer is false (the
    // caller must not go on launching); with no files, or when the handover fails, it first shows
    // "Sorry, it looks like <name> is already running." / "Only one instance can be running at a time."
    static bool ensureSingleInstanceOfApp(const QStringList& files = {}, std::function<void(const QStringList&)> openFiles = {});

    // The two ends of the handover, for the launch above and for tests. `listen` needs the lock held.
    static bool listen(const QString& name, std::function<void(const QStringList&)> openFiles);
    static bool handOver(const QString& name, const QStringList& files);
    // The handed-over paths that are kept: absolute paths of existing files or folders, made canonical.
    static QStringList checkedPaths(const QStringList& paths);
};
