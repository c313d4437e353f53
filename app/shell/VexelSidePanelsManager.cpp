/*
 * Owns the two cheeks and ties their visibility to the stored choice and the menu item.
 * setShowSidePanels is the way in that also records the choice, while an event filter on the
 * window realigns the cheeks as it changes.
 */
#include "app/shell/VexelSidePanelsManager.h"

#include "app/shell/VexelRackEndPanel.h"

#include <QEvent>
#include <QSettings>

VexelSidePanelsManager::VexelSidePanelsManager(QWidget* window, QAction* menuItem) : window_(window), menuItem_(menuItem) {
    if (window_) window_->installEventFilter(this);
}

VexelSidePanelsManager::~VexelSidePanelsManager() {
    // The cheeks have no Qt parent, so they are deleted here.
    delete left_.data();
    delete right_.data();
}

void VexelSidePanelsManager::setShowSidePanels(bool show) {
    if (show != showSidePanels_) {
        showSidePanels_ = show;
        show ? createSidePanels() : hideSidePanels();
        QSettings().setValue(QString::fromLatin1(kHideSidePanelsKey), !show);
    }
    // Outside the test above, so the check mark is corrected even when the choice did not change.
    if (menuItem_) menuItem_->setChecked(showSidePanels_);
}

void VexelSidePanelsManager::createSidePanels() {
    // Kept cheeks are realigned first, since the filter skips them while they are hidden.
    if (left_ && right_) {
        left_->alignPanelWithParent();
        right_->alignPanelWithParent();
    } else {
        left_ = VexelRackEndPanel::panelWithParent(window_, false);
        right_ = VexelRackEndPanel::panelWithParent(window_, true);
    }
    left_->show();
    right_->show();
    if (window_) {
        // Showing the cheeks can put them in front; raising the window covers their overlap again.
        window_->raise();
        window_->activateWindow();
    }
}

void VexelSidePanelsManager::hideSidePanels() {
    if (left_) left_->hide();
    if (right_) right_->hide();
}

bool VexelSidePanelsManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && showSidePanels_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (left_) left_->alignPanelWithParent();
        if (right_) right_->alignPanelWithParent();
    }
    return QObject::eventFilter(watched, event);
}
