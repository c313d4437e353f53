/*
 * Checks the text that the C logging functions and CoreLog write, by capturing stderr for log
 * lines and stdout for the message about a failed init. Two helpers split the captured text and
 * check the time stamp without knowing the time. The logger belongs to the whole process, so the
 * first test has to run before any other calls hzx_logging_init. Later tests call it again and
 * keep its stdout message away from what they check.
 */
#include "engine/core/CoreLog.h"
#include "engine/core/hzx_logging.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>
#include <vector>

using hzx_logging::CoreLog;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// True when `line` is "HH:MM:SS " followed by `rest`.
bool stampedLine(const std::string& line, const std::string& rest) {
  // The stamp "HH:MM:SS " is nine characters long, so this also guards the indexing up to line[8].
  if (line.size() < 9) return false;
  for (int i : {0, 1, 3, 4, 6, 7}) {
    // std::isdigit is undefined for negative values, which a plain char can hold.
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
  }
  return line[2] == ':' && line[5] == ':' && line[8] == ' ' && line.substr(9) == rest;
}

// A newline at the end adds no empty last line, and an unfinished line is marked: "a\nb" gives "a"
// and "b<no newline>", which then fails an exact comparison.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no newline>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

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
  const std::vector<std::string> lines = splitLines(GetCapturedStderr());
  // Six calls leave three lines. This is an ASSERT because the lines are indexed next.
  ASSERT_EQ(lines.size(), 3u) << "info, debug and trace write nothing";
  EXPECT_TRUE(stampedLine(lines[0], "ERROR hzx_log: disk full")) << lines[0];
  EXPECT_TRUE(stampedLine(lines[1], "WARN hzx_log: slow frame")) << lines[1];
  EXPECT_TRUE(stampedLine(lines[2], "ERROR hzx_rc::system: Could not initialize MIDI System.")) << lines[2];

  CaptureStdout();
  CaptureStderr();
  hzx_logging_init();
  EXPECT_EQ(GetCapturedStdout(), "ERROR - Logging could not be initialized!\n");
  // The failed second init must leave the first logger working.
  hzx_log_error("still here");
  EXPECT_NE(GetCapturedStderr().find("ERROR hzx_log: still here"), std::string::npos);
}

// Names from imported files and MIDI devices reach the log: bad bytes must not stop the program.
TEST(Logging, invalidUtf8IsWrittenWithReplacementCharacters) {
  hzx_logging_init();  // harmless when already installed
  CaptureStdout();
  CaptureStderr();
  hzx_log_warn("MIDI device \xff\xfe name");
  // Info writes nothing, but a lone lead byte must still pass through the call without harm.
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
  // U+FFFD, the replacement character, in UTF-8.
  const std::string r = "\xEF\xBF\xBD";
  // Replacement goes byte by byte, not once per broken sequence: the cut sequence E2 82 gives two
  // marks, the surrogate ED A0 80 three, and F4 90 80 80, which lies above U+10FFFF, four. Valid
  // sequences of two to four bytes come back unchanged.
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
  const std::vector<std::string> lines = splitLines(GetCapturedStderr());
  GetCapturedStdout();
  std::size_t count = 0;
  for (const std::string& line : lines) {
    // substr(9) would throw on a line shorter than nine characters. Such a line is kept whole and
    // then fails in stampedLine.
    const std::string rest = line.size() > 9 ? line.substr(9) : line;
    // "ERROR test: thread " is 19 characters and the thread number one digit, so " record " must
    // start at index 20. A line with another record mixed into it would break the start or this
    // position.
    EXPECT_TRUE(stampedLine(line, rest) && rest.rfind("ERROR test: thread ", 0) == 0 && rest.find(" record ") == 20)
        << "mixed or broken line: " << line;
    ++count;
  }
  // Four threads with 50 records each.
  EXPECT_EQ(count, 200u);
}

TEST(LoggingDeathTest, nullMessageEndsTheProcessAtEveryLevel) {
  // The parentheses are escaped because EXPECT_DEATH takes a regular expression. The null check
  // applies even at the levels that write nothing.
  EXPECT_DEATH(hzx_log_error(nullptr), "assertion failed: !message.is_null\\(\\)");
  EXPECT_DEATH(hzx_log_warn(nullptr), "assertion failed: !message.is_null\\(\\)");
  EXPECT_DEATH(hzx_log_info(nullptr), "assertion failed: !message.is_null\\(\\)");
  EXPECT_DEATH(hzx_log_debug(nullptr), "assertion failed: !message.is_null\\(\\)");
  EXPECT_DEATH(hzx_log_trace(nullptr), "assertion failed: !message.is_null\\(\\)");
}
