#include "app/shell/VexelDisplayPlatform.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <cstring>

std::optional<std::string> VexelDisplayPlatform::platformFor(const char* chosen, const char* sessionType, const char* waylandDisplay) {
    if (chosen && *chosen) {
        return std::nullopt;
    }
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
    spdlog::info("Wayland session: Vexel runs on the {} platform (XWayland), so its windows can be placed; "
                 "set QT_QPA_PLATFORM to choose another", *platform);
    return true;
}
