/*
 * Prefixes each line with its level and sends it to the engine log, then to the sink if one is
 * set. One mutex guards both calling and replacing the sink.
 */
#include "engine/render/video_in/HZXVideoInLog.h"

#include "engine/core/CoreLog.h"

#include <mutex>

namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

HZXVideoInLog::Sink& sink() {
  static HZXVideoInLog::Sink value;
  return value;
}

void toSink(const std::string& line) {
  // The sink runs under this non-recursive lock, so it must not log through this class or call
  // setSink.
  std::lock_guard<std::mutex> lock(sinkMutex());
  if (sink()) sink()(line);
}

}  // namespace

void HZXVideoInLog::error(std::string_view line) {
  const std::string text = "[ERROR]: " + std::string(line);
  hzx_logging::CoreLog::error("video_in", text);
  toSink(text);
}

void HZXVideoInLog::warn(std::string_view line) {
  const std::string text = "[WARN]: " + std::string(line);
  hzx_logging::CoreLog::warn("video_in", text);
  toSink(text);
}

void HZXVideoInLog::setSink(Sink newSink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  sink() = std::move(newSink);
}
