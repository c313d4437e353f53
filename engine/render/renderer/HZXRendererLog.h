#pragma once
// The renderer's diagnostic lines: written through the engine log as warnings, and handed to a sink when
// one is installed (tests read them there). Any thread.
#include <functional>
#include <string>
#include <string_view>

class HZXRendererLog {
public:
    using Sink = std::function<void(const std::string&)>;
    static void log(std::string_view line);
    // Replaces the sink; an empty one removes it.
    static void setSink(Sink sink);
};
