/*
 * Runs fullscreen outputs from menu choice to teardown. Picking a display creates an output,
 * stores it in outputs_ and announces it to the delegate; leaving only starts its deactivation,
 * and it stays in outputs_ until it reports back through outputFinishedDeactivation(). The sleep
 * hold follows that list, from the first output entered to the last one finished. Menu items carry
 * a display id or scale mode as their data, which is how later calls find them. Screen changes are
 * handled by comparing the new list with the previous one.
 */
#include "engine/render/display/HZXDisplayManager.h"

#include "engine/model/HZXGlobalSettings.h"
#include "engine/render/display/HZXFullscreenOutput.h"
#include "engine/render/display/HZXSleepPreventer.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QSettings>

#include <algorithm>

HZXDisplayManager::HZXDisplayManager(HZXDisplayManagerDelegate* delegate, QWindow* synthWindow,
                                     std::shared_ptr<HZXScreens> screens)
    : delegate_(delegate), synthWindow_(synthWindow), screens_(std::move(screens)) {
    scaleModePreference_ = readScaleModePreference();
    // The baseline for the first comparison in screensConfigurationChanged(), so it is taken
    // before the callback is installed.
    previousScreens_ = screens_->screens();
    screens_->setScreensChanged([this] { screensConfigurationChanged(); });
}

HZXDisplayManager::~HZXDisplayManager() {
    // The screen list and the outputs are shared and can outlive the manager, so both are cut off
    // from it before its members go.
    screens_->setScreensChanged({});
    for (const auto& output : outputs_) {
        output->setDelegate(nullptr);
    }
}

QKeySequence HZXDisplayManager::fullscreenShortcut() {
    const QList<QKeySequence> platform = QKeySequence::keyBindings(QKeySequence::FullScreen);
    // The list can be empty, and so can its first sequence; either leads to the fallback.
    if (!platform.isEmpty() && !platform.front().isEmpty()) {
        return platform.front();
    }
    return QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F);
}

uint8_t HZXDisplayManager::readScaleModePreference() {
    const QSettings settings;
    bool ok = false;
    const qlonglong stored = settings.value(kScaleModeKey, 0).toLongLong(&ok);
    // The range is checked before narrowing: a stored 257 would otherwise turn into 1. Text that
    // is no number leaves ok false and gives 0.
    return ok && (stored == 0 || stored == 1) ? uint8_t(stored) : 0;
}

QMenu* HZXDisplayManager::createFullscreenMenuItem() {
    auto* menu = new QMenu(QStringLiteral("Fullscreen"));
    // Set before the loop, because addMenuItemForScreen() appends to this menu and does nothing
    // without one. The pointer clears itself when the caller deletes the menu.
    menuItem_ = menu;
    for (const HZXScreenInfo& screen : screens_->screens()) {
        addMenuItemForScreen(screen);
    }
    return menu;
}

QMenu* HZXDisplayManager::createFullscreenScalingMenuItem() {
    auto* menu = new QMenu(QStringLiteral("Fullscreen Options"));
    fullscreenScaleModeMenuItem_ = menu;
    const struct {
        const char* title;
        int tag;
    } items[] = {{"Fit Proportionally", 0}, {"Stretch to Screen", 1}};
    for (const auto& item : items) {
        QAction* action = menu->addAction(QString::fromLatin1(item.title));
        action->setCheckable(true);
        action->setData(item.tag);
        // With the menu as context, the connection ends when the menu is destroyed.
        QObject::connect(action, &QAction::triggered, menu, [this, action] { setFullscreenScalingMode(action); });
    }
    updateContentScaleModeMenuSelection();
    return menu;
}

void HZXDisplayManager::addMenuItemForScreen(const HZXScreenInfo& screen) {
    // Screens can change before the menu is built or after it is deleted; a menu built later lists
    // the current screens itself.
    if (!menuItem_) {
        return;
    }
    QAction* action = menuItem_->addAction(screen.name);
    action->setCheckable(true);
    // The id, not the title, identifies the item, since titles are rewritten when screens change.
    action->setData(screen.displayID);
    if (screen.displayID == screens_->mainDisplayID()) {
        action->setShortcut(fullscreenShortcut());
    }
    QObject::connect(action, &QAction::triggered, menuItem_, [this, action] { setFullscreenDisplay(action); });
}

void HZXDisplayManager::removeMenuItemForScreen(uint32_t displayID) {
    if (QAction* action = menuItemForDisplayId(displayID)) {
        menuItem_->removeAction(action);
        // Deletion waits for the event loop, so an action whose signal is still being handled
        // stays valid until then.
        action->deleteLater();
    }
}

QAction* HZXDisplayManager::menuItemForDisplayId(uint32_t displayID) const {
    if (!menuItem_) {
        return nullptr;
    }
    for (QAction* action : menuItem_->actions()) {
        if (action->data().toUInt() == displayID) {
            return action;
        }
    }
    return nullptr;
}

QAction* HZXDisplayManager::menuItemForContentScaleMode(uint8_t mode) const {
    if (!fullscreenScaleModeMenuItem_) {
        return nullptr;
    }
    for (QAction* action : fullscreenScaleModeMenuItem_->actions()) {
        if (action->data().toInt() == mode) {
            return action;
        }
    }
    return nullptr;
}

void HZXDisplayManager::setMenuItemForDisplayToChecked(uint32_t displayID) {
    if (QAction* action = menuItemForDisplayId(displayID)) action->setChecked(true);
}

void HZXDisplayManager::setMenuItemForDisplayToUnchecked(uint32_t displayID) {
    if (QAction* action = menuItemForDisplayId(displayID)) action->setChecked(false);
}

void HZXDisplayManager::updateContentScaleModeMenuSelection() {
    if (!fullscreenScaleModeMenuItem_) {
        return;
    }
    // The items are not in an exclusive group, so the old mark is cleared by hand before the new
    // one is set.
    for (QAction* action : fullscreenScaleModeMenuItem_->actions()) {
        action->setChecked(false);
    }
    if (QAction* chosen = menuItemForContentScaleMode(scaleModePreference_)) {
        chosen->setChecked(true);
    }
}

void HZXDisplayManager::setFullscreenDisplay(QAction* item) {
    const uint32_t displayID = item->data().toUInt();
    // Only one output at a time is active through the menu. With display 5 active, picking 5 just
    // leaves it, while picking 7 leaves 5 and enters 7. An output already deactivating is not
    // counted, so its display can be entered again.
    if (auto active = activeOutput()) {
        const bool sameDisplay = active->displayID() == displayID;
        exitFullscreenWithOutput(active);
        if (sameDisplay) {
            return;  // the item works as a toggle
        }
    }
    enterFullscreenWithDisplay(displayID);
}

void HZXDisplayManager::setFullscreenScalingMode(QAction* item) {
    scaleModePreference_ = uint8_t(item->data().toInt());
    QSettings settings;
    settings.setValue(kScaleModeKey, int(scaleModePreference_));
    // Outputs still deactivating are in the list too and get the new mode.
    for (const auto& output : outputs_) {
        output->setContentScaleMode(scaleModePreference_);
    }
    // Triggering a checkable action has already flipped its mark, so picking the current mode
    // again would leave it unchecked without this.
    updateContentScaleModeMenuSelection();
}

void HZXDisplayManager::enterFullscreenWithDisplay(uint32_t displayID) {
    // 0 stands for no display, and is also what an item without a usable id yields.
    if (displayID == 0) {
        return;
    }
    auto output = HZXFullscreenOutput::create(this, displayID, synthWindow_, *screens_);
    // Nothing has been changed yet, so a failed creation leaves the list, menu and sleep hold as
    // they were.
    if (!output) {
        return;
    }
    // Tested before the push, so only the first output takes the hold.
    if (outputs_.empty()) {
        preventSleep();
    }
    outputs_.push_back(output);
    output->setContentScaleMode(scaleModePreference_);
    setMenuItemForDisplayToChecked(displayID);
    if (delegate_) {
        delegate_->addFullscreenDestination(output);
    }
}

void HZXDisplayManager::exitFullscreenWithDisplay(uint32_t displayID) {
    if (auto output = outputForDisplay(displayID)) {
        exitFullscreenWithOutput(output);
    }
}

void HZXDisplayManager::exitFullscreenWithOutput(const std::shared_ptr<HZXFullscreenOutput>& output) {
    // An output already on its way out is skipped, so a repeated request does not tell the
    // delegate twice.
    if (!output || !output->isActiveOrActivating()) {
        return;
    }
    // The output is used after this call, while outputFinishedDeactivation() erases its entry from
    // outputs_. Pass a separate shared_ptr, as the callers here do, not a reference to the list's
    // own element.
    output->deactivate();
    setMenuItemForDisplayToUnchecked(output->displayID());
    if (delegate_) {
        delegate_->removeFullscreenDestination(output);
    }
}

void HZXDisplayManager::exitAllFullscreen() {
    // Iterates over a copy, because a finished deactivation removes entries from outputs_. The
    // copy also keeps each output alive through the loop.
    const auto snapshot = outputs_;
    for (const auto& output : snapshot) {
        exitFullscreenWithOutput(output);
    }
}

std::shared_ptr<HZXFullscreenOutput> HZXDisplayManager::outputForDisplay(uint32_t displayID) const {
    for (const auto& output : outputs_) {
        if (output->displayID() == displayID) {
            return output;
        }
    }
    return nullptr;
}

std::shared_ptr<HZXFullscreenOutput> HZXDisplayManager::activeOutput() const {
    // The first match in order of entry wins.
    for (const auto& output : outputs_) {
        if (output->isActiveOrActivating()) {
            return output;
        }
    }
    return nullptr;
}

void HZXDisplayManager::preventSleep() {
    // An existing hold is kept, so repeated calls do not stack and one stopPreventingSleep() ends
    // it.
    if (sleepPreventer_) {
        return;
    }
    const QString reason = QStringLiteral("%1 Displaying Fullscreen").arg(QString::fromStdString(HZXGlobalSettings::appName()));
    sleepPreventer_ = std::make_unique<HZXSleepPreventer>(reason);
}

void HZXDisplayManager::stopPreventingSleep() {
    sleepPreventer_.reset();
}

std::shared_ptr<HZXFullscreenOutput> HZXDisplayManager::find(const HZXFullscreenOutput* output) const {
    for (const auto& candidate : outputs_) {
        if (candidate.get() == output) {
            return candidate;
        }
    }
    return nullptr;
}

void HZXDisplayManager::mouseDownOrEscapeOnFullscreenOutput(HZXFullscreenOutput* output) {
    // Turns the raw pointer of the callback into an owning one that lasts through the exit; an
    // output not in the list is ignored.
    auto found = find(output);
    if (found && found->isOnSynthScreen()) {
        exitFullscreenWithOutput(found);
    }
}

void HZXDisplayManager::outputFinishedDeactivation(HZXFullscreenOutput* output) {
    // This may drop the last reference and destroy the output, so the pointer must not be used
    // afterwards. With two outputs, the first to finish leaves the sleep hold in place.
    std::erase_if(outputs_, [output](const auto& candidate) { return candidate.get() == output; });
    if (outputs_.empty()) {
        stopPreventingSleep();
    }
}

void HZXDisplayManager::screensConfigurationChanged() {
    const std::vector<HZXScreenInfo> now = screens_->screens();
    for (const HZXScreenInfo& screen : now) {
        if (std::find(previousScreens_.begin(), previousScreens_.end(), screen) == previousScreens_.end()) {
            addMenuItemForScreen(screen);
        }
    }
    for (const HZXScreenInfo& screen : previousScreens_) {
        if (std::find(now.begin(), now.end(), screen) == now.end()) {
            // Leaves fullscreen while the menu item still exists, since the exit also clears its
            // check mark.
            exitFullscreenWithDisplay(screen.displayID);
            removeMenuItemForScreen(screen.displayID);
        }
    }
    // A display that came or went can change how the others must be told apart.
    for (const HZXScreenInfo& screen : now) {
        if (QAction* action = menuItemForDisplayId(screen.displayID)) {
            action->setText(screen.name);
        }
    }
    // Replaced only after both comparisons, which need the old list; the next change is measured
    // against this one.
    previousScreens_ = now;
    for (const auto& output : outputs_) {
        // The window's screen may differ now, and that decides whether a click or Escape leaves
        // fullscreen.
        output->refreshSynthScreen();
    }
}
