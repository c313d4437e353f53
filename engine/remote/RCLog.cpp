/*
 * Sends each line first to the observer, if one is set, and then to the core logger.
 */
#include "engine/remote/RCLog.h"

#include "engine/core/CoreLog.h"

#include <mutex>
#include <string>

namespace hzx::rc::log {
namespace {

std::mutex& observerMutex() {
  // Built on first use, so logging works even during static initialisation.
  static std::mutex mutex;
  return mutex;
}

Observer& observerSlot() {
  static Observer observer;
  return observer;
}

void write(Level level, std::string_view target, std::string_view text) {
  {
    // Held while the observer runs: the observer must not log or replace itself, as this mutex is
    // not recursive. The core logger is called after release.
    std::lock_guard lock(observerMutex());
    if (observerSlot()) observerSlot()(level, target, text);
  }
  if (level == Level::Error) {
    hzx_logging::CoreLog::error(target, text);
  } else {
    hzx_logging::CoreLog::warn(target, text);
  }
}

}  // namespace

void error(std::string_view target, std::string_view text) { write(Level::Error, target, text); }
void warn(std::string_view target, std::string_view text) { write(Level::Warn, target, text); }

void setObserver(Observer observer) {
  std::lock_guard lock(observerMutex());
  observerSlot() = std::move(observer);
}

}  // namespace hzx::rc::log
