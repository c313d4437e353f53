// How the engine's own modules write to the core logger: error and warning records under a target
// naming the module ("hzx_rc::system", "qrvn_rc_midi::protocol"). Nothing is written before
// hzx_logging_init. Any thread; each record is one line, never mixed with another thread's.
#pragma once

#include <string>
#include <string_view>

namespace hzx_logging {

class CoreLog {
 public:
  static void error(std::string_view target, std::string_view text);
  static void warn(std::string_view target, std::string_view text);

  // `text` with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD.
  static std::string validUtf8(std::string_view text);
};

}  // namespace hzx_logging
