/*
 * Writes error and warning messages to stderr through one spdlog logger shared by the whole
 * process. The C functions at the end check the message pointer and hand the text to CoreLog,
 * which repairs its UTF-8 and logs it. hzx_logging_init has to run first: until then messages are
 * dropped without notice. The logger is published through an atomic pointer, so threads that log
 * never take the install lock.
 */
#include "engine/core/CoreLog.h"

#include "engine/core/hzx_logging.h"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace hzx_logging {

namespace {

// Installed once and never removed: threads may still log while the process exits.
std::atomic<spdlog::logger*> installedLogger{nullptr};
// Makes the check and the store in install one step, so two threads cannot both find the pointer
// null and create a logger.
std::mutex installLock;

// Upper-case level names: ERROR, WARN.
class LevelFlag final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
    const std::string_view name = msg.level == spdlog::level::err    ? "ERROR"
                                  : msg.level == spdlog::level::warn ? "WARN"
                                  : msg.level == spdlog::level::info ? "INFO"
                                  : msg.level == spdlog::level::debug ? "DEBUG"
                                                                      : "TRACE";
    dest.append(name.data(), name.data() + name.size());
  }
  // spdlog clones formatters when it hands them to sinks; the flag has no state, so a new one is
  // equal.
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelFlag>(); }
};

void install() {
  std::lock_guard guard(installLock);
  // A second call reports on stdout and leaves the first logger in place.
  if (installedLogger.load(std::memory_order_acquire) != nullptr) {
    std::fputs("ERROR - Logging could not be initialized!\n", stdout);
    std::fflush(stdout);
    return;
  }
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  auto* logger = new spdlog::logger("hzx", std::move(sink));
  auto formatter = std::make_unique<spdlog::pattern_formatter>();
  // The flag has to be added before the pattern is set, because setting the pattern resolves its
  // flags. A line looks like "12:30:05 ERROR hzx_log: text", with only the level coloured.
  formatter->add_flag<LevelFlag>('*').set_pattern("%H:%M:%S %^%*%$ %v");
  logger->set_formatter(std::move(formatter));
  logger->set_level(spdlog::level::trace);
  logger->flush_on(spdlog::level::trace);
  // Pairs with the acquire load in write, so a thread that sees the pointer also sees the finished
  // setup.
  installedLogger.store(logger, std::memory_order_release);
}

void write(spdlog::level::level_enum level, std::string_view target, std::string_view text) {
  spdlog::logger* logger = installedLogger.load(std::memory_order_acquire);
  if (logger == nullptr) {
    return;
  }
  const std::string clean = CoreLog::validUtf8(text);
  // The text is an argument and not the format string, so braces in it print as they are.
  logger->log(level, "{}: {}", target, clean);
}

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 when the byte there starts none.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b0 = byte(i);
  if (b0 < 0x80) {
    return 1;
  }
  std::size_t length = 0;
  // These bounds apply to the second byte only. Narrowing them rejects overlong forms: E0 80 80
  // fails because E0 needs at least A0 next.
  std::uint8_t lo = 0x80;
  std::uint8_t hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  // Has to come before the later bytes are read, since a sequence cut off at the end would lead
  // past the text.
  if (i + length > s.size()) {
    return 0;
  }
  if (byte(i + 1) < lo || byte(i + 1) > hi) {
    return 0;
  }
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
      return 0;
    }
  }
  return length;
}

const char* requireMessage(const char* message) {
  if (message == nullptr) {
    std::fputs("assertion failed: !message.is_null()\n", stderr);
    std::fflush(stderr);
    std::abort();
  }
  return message;
}

}  // namespace

void CoreLog::error(std::string_view target, std::string_view text) { write(spdlog::level::err, target, text); }

void CoreLog::warn(std::string_view target, std::string_view text) { write(spdlog::level::warn, target, text); }

std::string CoreLog::validUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = sequenceLength(text, i);
    if (length == 0) {
      // Appends U+FFFD and moves on by one byte only, so a valid character right after a bad byte
      // survives. "A" followed by a cut-off E2 82 becomes "A" and two replacement characters.
      out.append("\xEF\xBF\xBD");
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace hzx_logging

extern "C" {

void hzx_logging_init(void) { hzx_logging::install(); }

void hzx_log_error(const char* message) { hzx_logging::CoreLog::error("hzx_log", hzx_logging::requireMessage(message)); }

void hzx_log_warn(const char* message) { hzx_logging::CoreLog::warn("hzx_log", hzx_logging::requireMessage(message)); }

// These levels produce no output; the message is still checked.
void hzx_log_info(const char* message) { hzx_logging::requireMessage(message); }

void hzx_log_debug(const char* message) { hzx_logging::requireMessage(message); }

void hzx_log_trace(const char* message) { hzx_logging::requireMessage(message); }

}  // extern "C"
