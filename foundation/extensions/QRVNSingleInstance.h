#pragma once
// Keeps one instance of the application running per user: a lock file in the user's runtime folder
// ($XDG_RUNTIME_DIR, else the temporary folder), held for the life of the process. A lock left by a crashed
// instance is taken over. GUI thread.

#include <QString>

class QRVNSingleInstance {
public:
    // Takes the named lock for this process; true when taken now or already held by this process.
    static bool acquire(const QString& name);
    // Gives the lock back (tests; the process otherwise holds it until it exits).
    static void release();
    // The lock file's path for a name.
    static QString lockPath(const QString& name);

    // Called when launching finishes, before any window opens: when another instance holds the lock, shows
    // "Sorry, it looks like <name> is already running." / "Only one instance can be running at a time.",
    // asks the application to quit and answers false (the caller must not go on launching).
    static bool ensureSingleInstanceOfApp();
};
