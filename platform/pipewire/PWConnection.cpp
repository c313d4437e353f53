/*
 * Builds a PipeWire client step by step (loop, context, running thread, core) and takes it apart
 * again. Each failed step in open goes through close, so close has to cope with whichever of the
 * three pointers are still null.
 */
#include "platform/pipewire/PWConnection.h"

#include <pipewire/pipewire.h>

#include <mutex>

namespace {

void initPipeWireOnce() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

}  // namespace

bool PWConnection::open(const char* loopName, const std::string& applicationName, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    close({});
    return false;
  };
  initPipeWireOnce();
  loop_ = pw_thread_loop_new(loopName, nullptr);
  if (!loop_) return fail("could not make PipeWire's thread loop");
  pw_properties* contextProps =
      applicationName.empty() ? nullptr : pw_properties_new(PW_KEY_APP_NAME, applicationName.c_str(), nullptr);
  // The context takes ownership of contextProps, so they are not freed here.
  context_ = pw_context_new(pw_thread_loop_get_loop(loop_), contextProps, 0);
  if (!context_) return fail("could not make a PipeWire context");
  if (pw_thread_loop_start(loop_) < 0) return fail("could not start PipeWire's thread loop");
  pw_thread_loop_lock(loop_);
  core_ = pw_context_connect(context_, nullptr, 0);
  if (!core_) {
    // close stops the loop by joining its thread, which cannot finish while this thread still
    // holds the lock.
    pw_thread_loop_unlock(loop_);
    return fail("no PipeWire daemon answers in this session");
  }
  return true;
}

void PWConnection::close(const std::function<void()>& releaseObjects) {
  if (loop_) pw_thread_loop_lock(loop_);
  if (releaseObjects) releaseObjects();
  if (core_) {
    pw_core_disconnect(core_);
    core_ = nullptr;
  }
  if (loop_) {
    // Unlock before stop, or the join would hang. The context is destroyed once no thread runs it,
    // but before the loop it was made on.
    pw_thread_loop_unlock(loop_);
    pw_thread_loop_stop(loop_);
  }
  if (context_) {
    pw_context_destroy(context_);
    context_ = nullptr;
  }
  if (loop_) {
    pw_thread_loop_destroy(loop_);
    loop_ = nullptr;
  }
}

void PWConnection::lock() { pw_thread_loop_lock(loop_); }

void PWConnection::unlock() { pw_thread_loop_unlock(loop_); }

pw_loop* PWConnection::loop() const { return pw_thread_loop_get_loop(loop_); }
