#pragma once
// What the program writes to its terminal: what went wrong (warnings and errors). Qt's debug and info
// messages (ours, and the web engine's start-up report) and the info lines of the default spdlog logger
// stay out unless asked for: QT_LOGGING_RULES (for instance "*.debug=true") and SPDLOG_LEVEL (for instance
// "debug") turn them back on. Called once in main, before the application object exists.

class VexelTerminalLog {
public:
    static void keepToWhatWentWrong();
};
