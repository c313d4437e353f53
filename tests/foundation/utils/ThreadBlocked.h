#pragma once
// Waits until a thread of this process is blocked (asleep in the kernel: a futex, a condition variable),
// read from /proc/self/task/<tid>/stat, with a generous deadline. Tests use it where a thread must be
// inside a waiting call before the test goes on, instead of sleeping for a guessed time.
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace test_threads {

inline pid_t currentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// 'R' running, 'S' sleeping, 'D' disk wait, ...; '?' when the thread is gone.
inline char threadState(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');  // the name in parentheses may hold spaces
    if (close == std::string::npos || close + 2 >= text.size()) return '?';
    return text[close + 2];
}

inline bool waitUntilBlocked(pid_t tid, std::chrono::seconds deadline = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        const char state = threadState(tid);
        if (state == 'S') return true;
        std::this_thread::yield();
    }
    return false;
}

}  // namespace test_threads
