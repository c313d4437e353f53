// Linked into every test and the program in the ThreadSanitizer build only.
//
// QProcess starts a program through clone(CLONE_VM | CLONE_VFORK): the child runs in the parent's memory,
// on the parent thread's thread-local storage, until it execs. The thread sanitizer's clone interceptor
// treats every clone as a fork and resets its own state in the child, which here is the parent's: from the
// first started program on, the thread that started it has its synchronisation ignored and every lock it
// takes goes unseen, so ordinary locked hand-offs are reported as races all over the program.
// This clone, exported by the executable so that it stands in for the C library's, gives such a call what
// it asks for through fork() (whose interceptor does the sanitizer's bookkeeping properly): the child runs
// the function and exits with its result; the parent waits until the child has exec'd or exited, as
// CLONE_VFORK does, and gets the pid file descriptor CLONE_PIDFD asks for. Any other clone goes to the C
// library's (through the sanitizer's interceptor) unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace {

using CloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);

CloneFunction nextClone() {
  static const auto next = reinterpret_cast<CloneFunction>(dlsym(RTLD_NEXT, "clone"));
  return next;
}

int vforkAsFork(int (*function)(void*), int flags, void* argument, int* parentTid) {
  int execOrExit[2];
  if (pipe2(execOrExit, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    close(execOrExit[0]);
    close(execOrExit[1]);
    errno = error;
    return -1;
  }
  if (pid == 0) {
    close(execOrExit[0]);
    _exit(function(argument));  // the write end closes as the child execs or exits
  }
  close(execOrExit[1]);
  char byte;
  while (read(execOrExit[0], &byte, 1) < 0 && errno == EINTR) {
  }
  close(execOrExit[0]);
  if ((flags & CLONE_PIDFD) && parentTid) *parentTid = int(syscall(SYS_pidfd_open, pid, 0));
  return pid;
}

}  // namespace

extern "C" int clone(int (*function)(void*), void* stack, int flags, void* argument, ...) {
  va_list more;
  va_start(more, argument);
  int* parentTid = va_arg(more, int*);
  void* tls = va_arg(more, void*);
  int* childTid = va_arg(more, int*);
  va_end(more);
  if ((flags & (CLONE_VM | CLONE_VFORK)) == (CLONE_VM | CLONE_VFORK) && !(flags & CLONE_THREAD))
    return vforkAsFork(function, flags, argument, parentTid);
  return nextClone()(function, stack, flags, argument, parentTid, tls, childTid);
}
