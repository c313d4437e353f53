// HZXDisplayManager: fullscreen outputs, one per chosen display. It builds the "Fullscreen" menu
// (one checkable item per display, the main one with the platform's fullscreen shortcut) and the
// "Fullscreen Options" menu ("Fit Proportionally", "Stretch to Screen") that the shell puts in its
// Patch menu, makes and exits outputs, follows displays that come and go, keeps the scaling choice
// under "kHZXFullscreenContentScaleMode" in the settings, and keeps the displays awake exactly while
// any output exists. A click or Escape on an output leaves fullscreen only on the rack window's
// screen, so the user can get back to it. GUI thread only.
#pragma once

#include "engine/render/display/HZXFullscreenDelegates.h"
#include "engine/render/display/HZXScreens.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QWindow>

#include <cstdint>
#include <memory>
#include <vector>

class HZXFullscreenOutput;
class HZXSleepPreventer;
class QAction;
class QMenu;

class HZXDisplayManager final : public HZXFullscreenOutputDelegate {
public:
    static constexpr const char* kScaleModeKey = "kHZXFullscreenContentScaleMode";
    // The key of the main display's item: the platform's fullscreen key where it has one, else
    // Ctrl+Meta+F (xcb has none).
    static QKeySequence fullscreenShortcut();

    // `screens` stands in for the system's screen list (HZXQtScreens in the application).
    HZXDisplayManager(HZXDisplayManagerDelegate* delegate, QWindow* synthWindow, std::shared_ptr<HZXScreens> screens);
    ~HZXDisplayManager() override;

    // The menus belong to the caller (the shell adds them to its Patch menu).
    QMenu* createFullscreenMenuItem();
    QMenu* createFullscreenScalingMenuItem();

    void addMenuItemForScreen(const HZXScreenInfo& screen);
    void removeMenuItemForScreen(uint32_t displayID);
    QAction* menuItemForDisplayId(uint32_t displayID) const;
    QAction* menuItemForContentScaleMode(uint8_t mode) const;
    void setMenuItemForDisplayToChecked(uint32_t displayID);
    void setMenuItemForDisplayToUnchecked(uint32_t displayID);
    void updateContentScaleModeMenuSelection();

    // The actions of the menu items.
    void setFullscreenDisplay(QAction* item);
    void setFullscreenScalingMode(QAction* item);

    void enterFullscreenWithDisplay(uint32_t displayID);
    void exitFullscreenWithDisplay(uint32_t displayID);
    void exitFullscreenWithOutput(const std::shared_ptr<HZXFullscreenOutput>& output);
    void exitAllFullscreen();
    std::shared_ptr<HZXFullscreenOutput> outputForDisplay(uint32_t displayID) const;
    std::shared_ptr<HZXFullscreenOutput> activeOutput() const;
    void preventSleep();
    void stopPreventingSleep();
    void screensConfigurationChanged();

    // HZXFullscreenOutputDelegate
    void mouseDownOrEscapeOnFullscreenOutput(HZXFullscreenOutput* output) override;
    void outputFinishedDeactivation(HZXFullscreenOutput* output) override;

    const std::vector<std::shared_ptr<HZXFullscreenOutput>>& outputs() const { return outputs_; }
    uint8_t scaleModePreference() const { return scaleModePreference_; }
    const HZXSleepPreventer* sleepPreventer() const { return sleepPreventer_.get(); }
    QMenu* menuItem() const { return menuItem_; }
    QMenu* fullscreenScaleModeMenuItem() const { return fullscreenScaleModeMenuItem_; }

    // The stored preference: 0 fit or 1 stretch; anything else stored there (the file is outside
    // input) reads as 0.
    static uint8_t readScaleModePreference();

private:
    std::shared_ptr<HZXFullscreenOutput> find(const HZXFullscreenOutput* output) const;

    HZXDisplayManagerDelegate* delegate_;
    QPointer<QWindow> synthWindow_;
    std::shared_ptr<HZXScreens> screens_;
    std::vector<std::shared_ptr<HZXFullscreenOutput>> outputs_;
    QPointer<QMenu> menuItem_;
    QPointer<QMenu> fullscreenScaleModeMenuItem_;
    uint8_t scaleModePreference_ = 0;
    std::vector<HZXScreenInfo> previousScreens_;
    std::unique_ptr<HZXSleepPreventer> sleepPreventer_;
};
