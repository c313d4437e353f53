#pragma once
// Which Qt platform the program runs on. Vexel places its remote-control popup and fullscreen outputs at
// screen positions, which a Wayland session does not give to programs: in a Wayland session without a
// platform chosen, the program runs on xcb (XWayland) and says so in the log. Called before the application
// object exists.

#include <optional>
#include <string>

class VexelDisplayPlatform {
public:
    // The platform to set from the session's environment (XDG_SESSION_TYPE, WAYLAND_DISPLAY) and the chosen
    // one (QT_QPA_PLATFORM); none leaves the choice to Qt.
    static std::optional<std::string> platformFor(const char* chosen, const char* sessionType, const char* waylandDisplay);
    // Reads the environment, sets QT_QPA_PLATFORM when needed and logs it; answers whether it set it.
    static bool chooseForSession();
};
