#pragma once
// Which Qt platform the program runs on. Vexel places its remote-control popup and fullscreen outputs at
// screen positions, which a Wayland session does not give to programs: in a Wayland session without a
// platform chosen, the program runs on xcb (XWayland) and says so in the log. Without a display to run on,
// the program says so in one line and ends with a failure instead of Qt's abort. Called before the
// application object exists.

#include <optional>
#include <string>

class VexelDisplayPlatform {
public:
    // The platform to set from the session's environment (XDG_SESSION_TYPE, WAYLAND_DISPLAY) and the chosen
    // one (QT_QPA_PLATFORM); none leaves the choice to Qt.
    static std::optional<std::string> platformFor(const char* chosen, const char* sessionType, const char* waylandDisplay);
    // Reads the environment, sets QT_QPA_PLATFORM when needed and logs it; answers whether it set it.
    static bool chooseForSession();

    // The line to show when the platform (chosen, or none: Qt's default, X11) needs a display the
    // environment (DISPLAY, WAYLAND_DISPLAY) does not name; none when there is one, or the platform needs
    // none (offscreen, vnc, ...).
    static std::optional<std::string> missingDisplayMessage(const char* chosen, const char* display, const char* waylandDisplay);
    // The line shown when the platform could not start although a display is named (a server that is gone).
    static std::string unreachableDisplayMessage(const char* display);
    // Ends the process with status 1 after that line when the environment names no display for the
    // platform; until stopWatchingStart, a platform that fails to start does the same (Qt would abort,
    // leaving a core dump) instead of Qt's fatal message.
    static void exitUnlessDisplayAvailable();
    static void stopWatchingStart();
};
