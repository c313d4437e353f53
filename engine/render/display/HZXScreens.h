// The displays fullscreen outputs can go to, as the display manager sees them: each with a display
// id (ours, assigned from 1 up as screens appear; 0 means none), a name and its geometry. HZXQtScreens
// follows QGuiApplication's screens; tests use a list of their own (several displays, hot-plug),
// since the test X server has one screen. GUI thread only.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class QScreen;
class QWindow;

struct HZXScreenInfo {
    uint32_t displayID = 0;
    QString name;
    QRect geometry;
    QScreen* screen = nullptr;  // the Qt screen, when there is one
    bool operator==(const HZXScreenInfo& other) const { return displayID == other.displayID; }
};

class HZXScreens {
public:
    virtual ~HZXScreens() = default;
    // In the system's order.
    virtual std::vector<HZXScreenInfo> screens() const = 0;
    // The main screen at this moment (the one with the key window, else the primary); 0 when none.
    virtual uint32_t mainDisplayID() const = 0;
    // The display a window is on; 0 when it is on none.
    virtual uint32_t displayIDForWindow(const QWindow* window) const = 0;
    // Called after screens came or went.
    void setScreensChanged(std::function<void()> handler) { changed_ = std::move(handler); }

protected:
    void screensChanged() {
        if (changed_) changed_();
    }

private:
    std::function<void()> changed_;
};

// What a display tells of itself: the monitor's manufacturer and model (from its EDID), the name
// of the output it is plugged into ("HDMI-1") and its size in pixels.
struct HZXScreenDescription {
    QString manufacturer;
    QString model;
    QString outputName;
    QSize size;
};

HZXScreenDescription HZXDescriptionOfScreen(const QScreen* screen);

// A display as people know it: its manufacturer and model ("Dell U2720Q"; the model alone when it
// starts with the manufacturer's first word), else its output's name, else "Unknown Display".
QString HZXDisplayNameForScreen(const HZXScreenDescription& screen);
QString HZXDisplayNameForScreen(const QScreen* screen);

// The names of the "Fullscreen" menu, one per display in the same order: each display's name, and
// where two would read alike, its size ("Dell U2720Q (2560 x 1440)"), then its output's name, then
// its place among those still alike, until no two items read alike.
QStringList HZXDisplayNamesForScreens(const std::vector<HZXScreenDescription>& screens);

class HZXQtScreens final : public HZXScreens {
public:
    HZXQtScreens();
    std::vector<HZXScreenInfo> screens() const override;
    uint32_t mainDisplayID() const override;
    uint32_t displayIDForWindow(const QWindow* window) const override;

    uint32_t HZXDisplayIDForScreen(const QScreen* screen) const;
    QScreen* HZXScreenForDisplayID(uint32_t displayID) const;

private:
    struct Known {
        const QScreen* screen;
        uint32_t id;
    };
    QObject connections_;  // the screen signals' connections go with this list
    mutable std::vector<Known> known_;
    mutable uint32_t nextID_ = 1;
};
