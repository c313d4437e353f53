/*
 * Extends the shared menu bar with the synth's own commands. The constructor enables Preferences,
 * puts File and Patch in place and fills them, then adds a checkable side panels item to the
 * Window menu. The items and the menu kept as members are handed out, so that the window
 * controller can set check marks and insert further submenus.
 */
#include "app/shell/VexelSynthMenu.h"

#include <QAction>
#include <QMenu>

VexelSynthMenu::VexelSynthMenu(QObject* target, QObject* responder, QWidget* window, QWidget* parent)
    : VexelBaseMenu(target, responder, window, parent) {
    if (QMenu* app = menuNamed(appName_))
        for (QAction* item : app->actions())
            if (item->text() == QLatin1String("Preferences...")) item->setEnabled(true);
    // File goes in first, at index 1, which moves Edit to 2; only then does index 3 put Patch
    // between Edit and Window.
    populateFileMenu(topLevelMenuItemWithName(QStringLiteral("File"), 1)->menu());
    patchMenu_ = topLevelMenuItemWithName(QStringLiteral("Patch"), 3)->menu();
    populatePatchMenu(patchMenu_);
    if (QMenu* windowMenu = menuNamed(QStringLiteral("Window"))) {
        const QList<QAction*> items = windowMenu->actions();
        QAction* separator = new QAction(windowMenu);
        separator->setSeparator(true);
        // With fewer than four items value(3) is null, and insertAction() then appends the
        // separator.
        windowMenu->insertAction(items.value(3), separator);
        showSidePanelsMenuItem_ = insertItem(windowMenu, 3, QStringLiteral("Show Side Panels"), "toggleShowSidePanels:");
        showSidePanelsMenuItem_->setCheckable(true);
    }
}

void VexelSynthMenu::populateFileMenu(QMenu* menu) {
    addItem(menu, QStringLiteral("New"), "patchNew:", QKeySequence(Qt::CTRL | Qt::Key_N));
    menu->addSeparator();
    addItem(menu, QStringLiteral("Save"), "patchSave:", QKeySequence(Qt::CTRL | Qt::Key_S));
    addItem(menu, QStringLiteral("Duplicate"), "patchDuplicate:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    addItem(menu, QStringLiteral("Revert to Saved"), "patchRevert:");
}

void VexelSynthMenu::populatePatchMenu(QMenu* menu) {
    addItem(menu, QStringLiteral("Capture Still Frame"), "captureStill:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    menu->addSeparator();
    // The fullscreen submenus go between these two separators: the controller inserts them before
    // the action at index 2, which is this one.
    menu->addSeparator();
    addItem(menu, QStringLiteral("Randomize Knobs"), "randomizePatch:", QKeySequence(Qt::CTRL | Qt::Key_R));
    addItem(menu, QStringLiteral("Reset Knobs and Switches"), "resetKnobs:");
    addItem(menu, QStringLiteral("Reset Cables"), "resetCables:");
    menu->addSeparator();
    addItem(menu, QStringLiteral("Remote Control Mapping"), "toggleRCEditMode:", QKeySequence(Qt::CTRL | Qt::Key_M));
    addItem(menu, QStringLiteral("Remove All Mappings"), "clearRCMappings:");
    menu->addSeparator();
    saveVideoSourcesMenuItem_ = addItem(menu, QStringLiteral("Save Video Sources With Patch"), "toggleSaveVideoSourcesWithPatch:");
    saveVideoSourcesMenuItem_->setCheckable(true);
}
