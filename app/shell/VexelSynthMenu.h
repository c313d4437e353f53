#pragma once
// The synth window's menu bar: the shared menus plus File and Patch, and "Show Side Panels" in the Window
// menu. Top-level order: the application menu, File, Edit, Patch, Window, Help. GUI thread.

#include "app/shell/VexelBaseMenu.h"

class VexelSynthMenu : public VexelBaseMenu {
public:
    VexelSynthMenu(QObject* target, QObject* responder, QWidget* window, QWidget* parent = nullptr);

    QAction* showSidePanelsMenuItem() const { return showSidePanelsMenuItem_; }
    QAction* saveVideoSourcesMenuItem() const { return saveVideoSourcesMenuItem_; }
    QMenu* patchMenu() const { return patchMenu_; }

private:
    void populateFileMenu(QMenu* menu);
    void populatePatchMenu(QMenu* menu);

    QPointer<QAction> showSidePanelsMenuItem_;
    QPointer<QAction> saveVideoSourcesMenuItem_;
    QPointer<QMenu> patchMenu_;
};
