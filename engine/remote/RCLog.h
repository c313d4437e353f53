// The remote-control engine's log lines: level, target and text, written to the process-wide
// logger of the engine core. Any thread. Tests may watch the lines through an observer.
#pragma once

#include <functional>
#include <string_view>

namespace hzx::rc::log {

inline constexpr std::string_view kSystemTarget = "hzx_rc::system";
inline constexpr std::string_view kProtocolTarget = "qrvn_rc_midi::protocol";

enum class Level { Error, Warn };

void error(std::string_view target, std::string_view text);
void warn(std::string_view target, std::string_view text);

// Called with every line before it goes to the logger; null removes the observer. Meant for tests:
// set it while no other thread logs.
using Observer = std::function<void(Level, std::string_view target, std::string_view text)>;
void setObserver(Observer observer);

}  // namespace hzx::rc::log
