// HZXSleepPreventer: keeps the displays awake while it lives, through the session's
// org.freedesktop.ScreenSaver service (Inhibit with the application's name and the reason; UnInhibit
// with the cookie when it goes). The calls never wait: the cookie arrives later, and a preventer
// gone before it arrived releases it as it comes. Without a session bus or the service it logs one
// line and does nothing; fullscreen works all the same. GUI thread only.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class HZXSleepPreventer {
public:
    explicit HZXSleepPreventer(const QString& reason);
    ~HZXSleepPreventer();
    HZXSleepPreventer(const HZXSleepPreventer&) = delete;
    HZXSleepPreventer& operator=(const HZXSleepPreventer&) = delete;

    // Whether the inhibition is held (the service answered with a cookie).
    bool isWorking() const;
    uint32_t sleepAssertionID() const;

    static constexpr const char* kService = "org.freedesktop.ScreenSaver";
    static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
    static constexpr const char* kInterface = "org.freedesktop.ScreenSaver";

private:
    struct State;
    std::shared_ptr<State> state_;
};
