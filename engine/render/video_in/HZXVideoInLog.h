// Log lines of the video inputs ("[ERROR]: ..." and "[WARN]: ..." texts): written through the
// engine log, and handed to a sink when one is installed (tests read them there). Any thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class HZXVideoInLog {
 public:
  using Sink = std::function<void(const std::string&)>;
  static void error(std::string_view line);
  static void warn(std::string_view line);
  // Replaces the sink; an empty one removes it.
  static void setSink(Sink sink);
};
