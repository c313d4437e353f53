/*
 * Settles which Qt platform the program starts on and turns a missing or dead display into one
 * line on stderr and exit status 1. The decisions are plain functions of the strings passed in, so
 * they can be tried without touching the environment; thin wrappers read the variables and act. A
 * message handler covers the start itself: it is installed once the environment check has passed
 * and taken out again by stopWatchingStart, with the handler it replaced kept in a file-wide
 * variable in between.
 */
#include "app/shell/VexelDisplayPlatform.h"

#include <QtGlobal>

#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kRunWithoutDisplay = "without a desktop session, run it under xvfb-run (xvfb-run -a Vexel)";

// A variable that is set but empty counts as not set.
bool isSet(const char* variable) { return variable && *variable; }

QtMessageHandler earlierHandler = nullptr;

// A platform that cannot start is Qt's fatal message, and an abort: the user gets our line and status 1.
void startMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Other messages go on to the handler that was there before, so logging is unchanged while the
    // start is watched. While this handler is installed, a fatal message is told as a display
    // problem whatever its text.
    if (type != QtFatalMsg) {
        if (earlierHandler) earlierHandler(type, context, message);
        return;
    }
    const std::string line = VexelDisplayPlatform::unreachableDisplayMessage(std::getenv("DISPLAY"));
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // Ends at once, without static destructors or atexit handlers, and before Qt gets to abort
    // after the handler returns.
    std::_Exit(1);
}

}  // namespace

std::optional<std::string> VexelDisplayPlatform::platformFor(const char* chosen, const char* sessionType, const char* waylandDisplay) {
    // A platform the user chose wins, even in a Wayland session.
    if (chosen && *chosen) {
        return std::nullopt;
    }
    // Either sign is enough: a session type of "tty" with WAYLAND_DISPLAY "wayland-0" still gives
    // xcb.
    const bool wayland = (sessionType && std::strcmp(sessionType, "wayland") == 0) || (waylandDisplay && *waylandDisplay);
    if (!wayland) {
        return std::nullopt;
    }
    return std::string("xcb");
}

bool VexelDisplayPlatform::chooseForSession() {
    const std::optional<std::string> platform =
        platformFor(std::getenv("QT_QPA_PLATFORM"), std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"));
    if (!platform) {
        return false;
    }
    ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
    spdlog::debug("Wayland session: Vexel runs on the {} platform (XWayland), so its windows can be placed; "
                 "set QT_QPA_PLATFORM to choose another", *platform);
    return true;
}

std::optional<std::string> VexelDisplayPlatform::missingDisplayMessage(const char* chosen, const char* display, const char* waylandDisplay) {
    const std::string platform = isSet(chosen) ? std::string(chosen) : std::string("xcb");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "xcb" followed by options is treated as xcb too.
    if (platform.rfind("xcb", 0) == 0) {
        if (isSet(display)) return std::nullopt;
        if (isSet(waylandDisplay)) {
            return std::string("Vexel runs on X11 (XWayland in a Wayland session) and DISPLAY is not set: start XWayland, or ") +
                   kRunWithoutDisplay;
        }
        return std::string("Vexel needs an X11 or Wayland display and none is set (DISPLAY, WAYLAND_DISPLAY); ") + kRunWithoutDisplay;
    }
    if (platform.rfind("wayland", 0) == 0) {
        if (isSet(waylandDisplay) || isSet(display)) return std::nullopt;
        return std::string("Vexel needs an X11 or Wayland display and none is set (DISPLAY, WAYLAND_DISPLAY); ") + kRunWithoutDisplay;
    }
    return std::nullopt;
}

std::string VexelDisplayPlatform::unreachableDisplayMessage(const char* display) {
    return std::string("Vexel could not open its display") + (isSet(display) ? std::string(" ") + display : std::string()) +
           ": it needs a running X11 or Wayland display; " + kRunWithoutDisplay;
}

void VexelDisplayPlatform::exitUnlessDisplayAvailable() {
    if (const std::optional<std::string> message =
            missingDisplayMessage(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
        std::fprintf(stderr, "%s\n", message->c_str());
        std::exit(1);
    }
    earlierHandler = qInstallMessageHandler(startMessageHandler);
}

// Call it once the application object stands, after exitUnlessDisplayAvailable, which stores the
// handler put back here.
void VexelDisplayPlatform::stopWatchingStart() { qInstallMessageHandler(earlierHandler); }
