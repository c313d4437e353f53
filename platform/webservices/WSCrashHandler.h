#pragma once
// Writes a report when this process crashes (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT), for the next
// launch to offer: a file "crash-<seconds since 1970>-<process id>.report", readable by the user only,
// in the folder given at installation. Then the signal takes its default course (the process ends as
// it would have). The report is plain text:
//   the header given at installation (program, version, system: nothing of the user's)
//   "signal: <number> (<name>)"
//   "backtrace:" and one line per frame, "<module>(<symbol>+<offset>) [<address>]"
// On the main thread the handler runs on an alternate stack (a stack overflow there is reported too);
// it uses only calls that are safe inside a signal handler, everything it needs is prepared at
// installation. No environment, no arguments, no patch or file names go into it.
// install() on the main thread, once, early in the launch; the handler on whichever thread crashes.

#include <QByteArray>
#include <QString>

class WSCrashHandler {
public:
    static constexpr const char* kSuffix = ".report";
    // False (and nothing installed) when the folder cannot be made or the path is too long.
    static bool install(const QString& folder, const QByteArray& header);
    // Back to the default handlers (tests).
    static void uninstall();
    static bool isInstalled();
};
