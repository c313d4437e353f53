// Where the Kestrix layer writes its problems (kernel compile and link errors, GL failures).
// The layer knows nothing of the engine: the program installs a handler that forwards to its own
// logger; until then lines go to spdlog's default logger. Any thread; the handler must be too.
#pragma once

#include <string_view>

enum class KXLogLevel { Error, Warning, Info, Debug };

using KXLogHandler = void (*)(KXLogLevel level, std::string_view message);

// Installs `handler` for every later line; null restores the spdlog default.
void kxSetLogHandler(KXLogHandler handler);

void kxLog(KXLogLevel level, std::string_view message);
