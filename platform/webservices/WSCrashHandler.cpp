/*
 * Gathers in normal running what a signal handler will need, then turns a fatal signal into one
 * report file. install() copies the folder and header into static buffers and then hooks the
 * signals; onCrash() builds the file name from those buffers, writes through put() and decimal(),
 * and raises the signal again. The buffers must be filled before the hooks are set, since a signal
 * may arrive right after. The writing flag lets one report through per process, and uninstall()
 * does not reset it.
 */
#include "platform/webservices/WSCrashHandler.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kMaxFolder = 3072;
constexpr std::size_t kMaxHeader = 4096;
constexpr int kMaxFrames = 64;

char folderPath[kMaxFolder];
char headerText[kMaxHeader];
std::size_t headerLength = 0;
std::atomic<bool> installed{false};
std::atomic<bool> writing{false};
struct sigaction previous[sizeof(kSignals) / sizeof(kSignals[0])];
alignas(16) char alternateStack[64 * 1024];

const char* signalName(int number) {
    switch (number) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Decimal text of a number into `out` (at least 21 bytes); its length.
std::size_t decimal(unsigned long long value, char* out) {
    // Digits come lowest first: 507 is gathered as 7, 0, 5 and copied out backwards. The do loop
    // gives zero its one digit. No terminator is written, so callers must use the returned length.
    char reversed[24];
    std::size_t n = 0;
    do {
        reversed[n++] = char('0' + value % 10);
        value /= 10;
    } while (value && n < sizeof(reversed));
    for (std::size_t i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
    return n;
}

void put(int fd, const char* text, std::size_t length) {
    // write() may take just part of the text, so the rest is offered again; an error or a zero
    // gives up and leaves the report short.
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0) return;
        text += written;
        length -= std::size_t(written);
    }
}

void put(int fd, const char* text) { put(fd, text, std::strlen(text)); }

void onCrash(int number, siginfo_t*, void*) {
    // A second crash while writing (or on another thread) leaves the first report alone.
    if (!writing.exchange(true)) {
        // The 64 extra bytes hold the rest of the name: 7 for the stem, up to 20 for the seconds,
        // 1 dash, up to 20 for the process id, 7 for the suffix and 1 terminator, 56 at most.
        char path[kMaxFolder + 64];
        std::size_t at = std::strlen(folderPath);
        std::memcpy(path, folderPath, at);
        const char* stem = "/crash-";
        std::memcpy(path + at, stem, std::strlen(stem));
        at += std::strlen(stem);
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        at += decimal((unsigned long long)now.tv_sec, path + at);
        path[at++] = '-';
        at += decimal((unsigned long long)getpid(), path + at);
        std::memcpy(path + at, WSCrashHandler::kSuffix, std::strlen(WSCrashHandler::kSuffix) + 1);
        // O_EXCL refuses an existing file, so an earlier report is not overwritten. If opening
        // fails, the signal still takes its course.
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            put(fd, headerText, headerLength);
            char number_text[24];
            put(fd, "signal: ");
            put(fd, number_text, decimal((unsigned long long)number, number_text));
            put(fd, " (");
            put(fd, signalName(number));
            put(fd, ")\nbacktrace:\n");
            void* frames[kMaxFrames];
            const int count = backtrace(frames, kMaxFrames);
            backtrace_symbols_fd(frames, count, fd);
            ::close(fd);
        }
    }
    // The default course: the process ends with this signal.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
    // The signal is blocked while its handler runs, so this one stays pending and acts once
    // onCrash() returns.
    raise(number);
}

}  // namespace

bool WSCrashHandler::install(const QString& folder, const QByteArray& header) {
    if (installed.load()) return true;
    if (!QDir().mkpath(folder)) return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray encoded = QFile::encodeName(QDir(folder).absolutePath());
    // With the terminator, 3071 bytes is the longest path that fits. A zero byte inside would make
    // strlen() in the handler cut the path short.
    if (std::size_t(encoded.size()) >= kMaxFolder || encoded.contains('\0')) return false;
    std::memcpy(folderPath, encoded.constData(), std::size_t(encoded.size()) + 1);
    // At most 4094 bytes and a newline go into the 4096. The newline makes "signal:" start its own
    // line.
    QByteArray text = header.left(int(kMaxHeader) - 2);
    if (!text.endsWith('\n')) text.append('\n');
    std::memcpy(headerText, text.constData(), std::size_t(text.size()));
    headerLength = std::size_t(text.size());
    // backtrace() loads its unwinder on first use, which allocates: done now, not in the handler.
    void* warmUp[2];
    backtrace(warmUp, 2);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) sigaction(kSignals[i], &action, &previous[i]);
    installed = true;
    return true;
}

void WSCrashHandler::uninstall() {
    if (!installed.exchange(false)) return;
    for (std::size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) sigaction(kSignals[i], &previous[i], nullptr);
}

bool WSCrashHandler::isInstalled() {
    return installed.load();
}
