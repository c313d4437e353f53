#include "engine/core/CoreLog.h"
#include "engine/core/hzx_logging.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

using hzx_logging::CoreLog;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// The logger is process-wide and installed once, so this one test walks its whole life in order.
TEST(Logging, lifeOfTheLoggerFromSilenceToSecondInit) {
  CaptureStderr();
  CaptureStdout();
  hzx_log_error("before init");
  CoreLog::warn("hzx_rc::system", "before init");
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_EQ(GetCapturedStderr(), "") << "nothing is written before hzx_logging_init";

  CaptureStderr();
  hzx_logging_init();
  hzx_log_error("disk full");
  hzx_log_warn("slow frame");
  hzx_log_info("info text");
  hzx_log_debug("debug text");
  hzx_log_trace("trace text");
  CoreLog::error("hzx_rc::system", "Could not initialize MIDI System.");
  const std::string lines = GetCapturedStderr();
  EXPECT_TRUE(std::regex_search(lines, std::regex("^\\d\\d:\\d\\d:\\d\\d ERROR hzx_log: disk full\n")));
  EXPECT_TRUE(std::regex_search(lines, std::regex("\n\\d\\d:\\d\\d:\\d\\d WARN hzx_log: slow frame\n")));
  EXPECT_NE(lines.find("ERROR hzx_rc::system: Could not initialize MIDI System.\n"), std::string::npos);
  EXPECT_EQ(lines.find("text"), std::string::npos) << "info, debug and trace write nothing";

  CaptureStdout();
  CaptureStderr();
  hzx_logging_init();
  EXPECT_EQ(GetCapturedStdout(), "ERROR - Logging could not be initialized!\n");
  hzx_log_error("still here");
  EXPECT_NE(GetCapturedStderr().find("ERROR hzx_log: still here"), std::string::npos);
}

// Names from imported files and MIDI devices reach the log: bad bytes must not stop the program.
TEST(Logging, invalidUtf8IsWrittenWithReplacementCharacters) {
  hzx_logging_init();  // harmless when already installed
  CaptureStdout();
  CaptureStderr();
  hzx_log_warn("MIDI device \xff\xfe name");
  hzx_log_info("\xc3");
  const std::string lines = GetCapturedStderr();
  GetCapturedStdout();
  EXPECT_NE(lines.find("MIDI device \xEF\xBF\xBD\xEF\xBF\xBD name"), std::string::npos) << lines;
}

TEST(Logging, utf8RepairTable) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string r = "\xEF\xBF\xBD";
  const std::vector<Case> cases{
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"\xE2\x82\xAC euro", "\xE2\x82\xAC euro"},
      {"\xF0\x9F\x8E\xB9", "\xF0\x9F\x8E\xB9"},
      {"cut \xE2\x82", "cut " + r + r},
      {"\xC0\xAF overlong", r + r + " overlong"},
      {"\xED\xA0\x80 surrogate", r + r + r + " surrogate"},
      {"\xF4\x90\x80\x80", r + r + r + r},
      {"\x80 lone continuation", r + " lone continuation"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CoreLog::validUtf8(c.in), c.out) << "input: " << c.in;
  }
}

TEST(Logging, linesFromManyThreadsDoNotMix) {
  hzx_logging_init();
  CaptureStdout();
  CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) CoreLog::error("test", "thread " + std::to_string(t) + " record " + std::to_string(i));
    });
  }
  for (auto& t : threads) t.join();
  const std::string lines = GetCapturedStderr();
  GetCapturedStdout();
  const std::regex line("\\d\\d:\\d\\d:\\d\\d ERROR test: thread \\d record \\d+");
  std::size_t count = 0;
  std::size_t start = 0;
  while (start < lines.size()) {
    const std::size_t end = lines.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_TRUE(std::regex_match(lines.substr(start, end - start), line)) << lines.substr(start, end - start);
    ++count;
    start = end + 1;
  }
  EXPECT_EQ(count, 200u);
}

TEST(LoggingDeathTest, nullMessageEndsTheProcessAtEveryLevel) {
  EXPECT_DEATH(hzx_log_error(nullptr), "assertion failed: !message.is_null\\(\\)");
  EXPECT_DEATH(hzx_log_warn(nullptr), "assertion failed: !message.is_null\\(\\)");
  EXPECT_DEATH(hzx_log_info(nullptr), "assertion failed: !message.is_null\\(\\)");
  EXPECT_DEATH(hzx_log_debug(nullptr), "assertion failed: !message.is_null\\(\\)");
  EXPECT_DEATH(hzx_log_trace(nullptr), "assertion failed: !message.is_null\\(\\)");
}
