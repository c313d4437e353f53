#pragma once
// One connection to the PipeWire daemon on a thread loop of its own: the loop, its context and the core.
// Every stream, registry and timer of ours hangs off one of these. Owned by its user; open and close on
// the user's thread, everything else under the loop's lock or on the loop's own thread.

#include <functional>
#include <string>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_loop;

class PWConnection {
public:
  PWConnection() = default;
  PWConnection(const PWConnection&) = delete;
  PWConnection& operator=(const PWConnection&) = delete;
  ~PWConnection() { close({}); }

  // Makes the thread loop (named after its user), a context carrying the application name (none when
  // empty), starts the loop and connects the core. On success the loop is left LOCKED, so the user adds
  // its objects before the loop runs any of their callbacks, then calls unlock(). On failure all that
  // was made is undone, nothing is locked, and *error (when given) says why.
  bool open(const char* loopName, const std::string& applicationName, std::string* error);

  // Takes the loop's lock, lets the user release what it hung off the core (releaseObjects may be
  // empty), disconnects the core, then stops the loop and destroys context and loop. Safe to call when
  // open failed or never ran, and more than once.
  void close(const std::function<void()>& releaseObjects);

  void lock();
  void unlock();
  bool isOpen() const { return loop_ != nullptr; }
  pw_thread_loop* threadLoop() const { return loop_; }
  pw_loop* loop() const;
  pw_core* core() const { return core_; }

private:
  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
};
