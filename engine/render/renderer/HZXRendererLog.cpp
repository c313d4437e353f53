/*
 * Writes each line to the engine log, then hands a copy to the installed sink under the mutex that
 * setSink also takes.
 */
#include "engine/render/renderer/HZXRendererLog.h"

#include "engine/core/CoreLog.h"

#include <mutex>

namespace {
std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}
HZXRendererLog::Sink& sink() {
    static HZXRendererLog::Sink value;
    return value;
}
}  // namespace

void HZXRendererLog::log(std::string_view line) {
    hzx_logging::CoreLog::warn("renderer", line);
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sink()) {
        // The non-recursive mutex is held here, so a sink must not call log or setSink.
        sink()(std::string(line));
    }
}

void HZXRendererLog::setSink(Sink newSink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink() = std::move(newSink);
}
