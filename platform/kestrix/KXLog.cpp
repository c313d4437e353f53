/*
 * Sends each line to the installed handler or, while none is set, to spdlog; the handler pointer
 * is atomic, so it can be swapped while other threads log.
 */
#include "platform/kestrix/KXLog.h"

#include <atomic>

#include <spdlog/spdlog.h>

namespace {
std::atomic<KXLogHandler> g_handler{nullptr};

void logToSpdlog(KXLogLevel level, std::string_view message) {
  switch (level) {
    case KXLogLevel::Error: spdlog::error("[kestrix] {}", message); break;
    case KXLogLevel::Warning: spdlog::warn("[kestrix] {}", message); break;
    case KXLogLevel::Info: spdlog::info("[kestrix] {}", message); break;
    case KXLogLevel::Debug: spdlog::debug("[kestrix] {}", message); break;
  }
}
}  // namespace

void kxSetLogHandler(KXLogHandler handler) { g_handler.store(handler); }

void kxLog(KXLogLevel level, std::string_view message) {
  // Loaded once, so a concurrent reset to null cannot fall between test and call.
  KXLogHandler handler = g_handler.load();
  if (handler) {
    handler(level, message);
    return;
  }
  logToSpdlog(level, message);
}
