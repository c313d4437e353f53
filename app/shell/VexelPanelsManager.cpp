/*
 * Keeps the one current panel and brings the views, the toolbar switch, the settings and any
 * listeners in line with it. Toolbar clicks, keys, patch loads and imports all end in
 * setCurrentPanel, the one place where the panel changes. The views are held by guarded pointers
 * and may be missing, as they are during construction. A patch load is a pair of notifications:
 * the first saves the panel, the second sets it again.
 */
#include "app/shell/VexelPanelsManager.h"

#include "engine/model/library/HZXLibrary.h"
#include "engine/model/patch/HZXRackController.h"
#include "foundation/utils/QRVNDispatch.h"
#include "foundation/views/QRVNWindow.h"

#include <QApplication>
#include <QSettings>

namespace {

// Runs the task now on the GUI thread, or queues it there from any other.
void onMainQueue(QRVNTask task) {
    // On the GUI thread the task has finished when this returns; from another thread it runs
    // later.
    if (QRVNDispatch::isOnMainQueue())
        task();
    else
        QRVNDispatch::dispatchAsyncToMainQueue(std::move(task));
}

}  // namespace

VexelPanelsManager::VexelPanelsManager() {
    bool ok = false;
    const qlonglong stored = QSettings().value(QString::fromLatin1(kCurrentPanelKey), 0).toLongLong(&ok);
    // A missing value reads as 0, and text that is not a number fails the conversion; both give
    // the browser. The result is stored back and announced right here, before a view is attached.
    setCurrentPanel((ok && stored >= VexelPanelBrowse && stored <= VexelPanelPatch) ? VexelPanel(stored) : VexelPanelBrowse);
    lastUsedEditPanel_ = VexelPanelKnobs;
    auto& center = QRVNNotificationCenter::defaultCenter();
    observations_.push_back(center.addObserver(QString::fromLatin1(QRVNEventKeyPressed), nullptr,
                                               [this](const QRVNNotification& n) { keyWasPressedGlobally(n); }));
    // Patch changes may be announced from the render queue; the views change on the GUI thread.
    QPointer<VexelPanelsManager> self(this);
    // The handler captures a guarded pointer, not this: the queued task may run after the manager
    // is gone and then does nothing.
    observations_.push_back(center.addObserver(QString::fromLatin1(HZX_WORKING_PATCH_WILL_CHANGE_NOTIFICATION), nullptr,
                                               [self](const QRVNNotification&) {
                                                   onMainQueue([self] {
                                                       if (self) self->savedPanelType_ = self->currentPanel_;
                                                   });
                                               }));
    // Sets the saved panel even if something switched it during the load. Without a "will change"
    // before it, the saved panel is still the browser.
    observations_.push_back(center.addObserver(QString::fromLatin1(HZX_WORKING_PATCH_DID_CHANGE_NOTIFICATION), nullptr,
                                               [self](const QRVNNotification&) {
                                                   onMainQueue([self] {
                                                       if (self) self->setCurrentPanel(self->savedPanelType_);
                                                   });
                                               }));
    // An import without a "silent" entry counts as not silent.
    observations_.push_back(center.addObserver(QString::fromLatin1(HZX_PATCHES_IMPORTED_NOTIFICATION), nullptr,
                                               [this](const QRVNNotification& n) {
                                                   if (!n.userInfo.value(QStringLiteral("silent")).toBool())
                                                       setCurrentPanel(VexelPanelBrowse);
                                               }));
}

VexelPanelsManager::~VexelPanelsManager() = default;

void VexelPanelsManager::setBrowseView(QWidget* view) {
    browseView_ = view;
    // The page takes the focus a moment after a click in it: it may arrive after the panel was left.
    if (view && qApp && !watchingFocus_) {
        watchingFocus_ = true;
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepFocusOutOfHiddenBrowseView(now); });
    }
}

void VexelPanelsManager::keepFocusOutOfHiddenBrowseView(QWidget* focus) {
    // The keys leave the hidden page (its filter field would keep them, undo and redo included) for the window.
    if (browseView_ && focus && browseView_->isHidden() && browseView_->isAncestorOf(focus))
        browseView_->window()->setFocus(Qt::OtherFocusReason);
}

// Does not stop when the panel stays the same: the views are set, the value stored and the change
// posted again, which brings newly attached views in line.
void VexelPanelsManager::setCurrentPanel(VexelPanel panel) {
    if (panel < VexelPanelBrowse || panel > VexelPanelPatch) panel = VexelPanelBrowse;
    currentPanel_ = panel;
    // The browser is left out, so this still names the edit panel to return to while browsing.
    if (panel != VexelPanelBrowse) lastUsedEditPanel_ = panel;
    // The overlay belongs to the patch panel and the browse view to the browser; with the knobs
    // both are hidden.
    if (overlayView_) overlayView_->setHidden(panel != VexelPanelPatch);
    if (browseView_) browseView_->setHidden(panel != VexelPanelBrowse);
    // Must follow the hiding above, since it acts only when the browse view is already hidden.
    keepFocusOutOfHiddenBrowseView(QApplication::focusWidget());
    QSettings().setValue(QString::fromLatin1(kCurrentPanelKey), qlonglong(panel));
    // Posted after the fields and views have changed, so a listener that asks for currentPanel
    // gets the new one.
    QRVNNotificationCenter::defaultCenter().post(QString::fromLatin1(VexelShowPanelChangeNotification), this,
                                                 {{QStringLiteral("panel"), qlonglong(panel)}});
    if (navigationButtons_) navigationButtons_->setSelectedIndex(std::uint64_t(panel));
}

void VexelPanelsManager::buttonSelectedIndex(QRVNSegmentedButton*, std::uint64_t index) {
    // The index is used as the panel number, so the switch's segments must be in the order
    // browser, knobs, patch. An index above 2 ends up at the browser.
    setCurrentPanel(VexelPanel(index));
}

void VexelPanelsManager::switchBetweenBrowsePanelAndLastUsedEditPanels() {
    // From the patch cables (2) this goes to the browser (0), and the next call returns to 2.
    setCurrentPanel(currentPanel_ != VexelPanelBrowse ? VexelPanelBrowse : lastUsedEditPanel_);
}

void VexelPanelsManager::switchBetweenKnobAndPatchPanels() {
    // From the browser this goes to the knobs, since only the knobs lead to the patch cables.
    setCurrentPanel(currentPanel_ == VexelPanelKnobs ? VexelPanelPatch : VexelPanelKnobs);
}

void VexelPanelsManager::keyWasPressedGlobally(const QRVNNotification& notification) {
    const QRVNKeyEventPointer event = QRVNWindow::eventOf(notification.userInfo);
    if (!event) return;
    // Shift-Tab may arrive as Backtab or as Tab with the Shift modifier. Both are tested before
    // plain Tab, which would otherwise take the second form.
    if (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier)))
        switchBetweenBrowsePanelAndLastUsedEditPanels();
    else if (event->key() == Qt::Key_Tab)
        switchBetweenKnobAndPatchPanels();
}
