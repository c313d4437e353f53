/*
 * Keeps a checkable popup menu, one selected index, and the tool tip in step. Each change to the
 * items or the index ends in updateItemStates() and updateTitle(), which derive the check marks
 * and the text from selectedIndex_. A user's choice takes the same path and then runs the click
 * handling and the handler.
 */
#include "engine/ui/HZXVideoSourcePickerIconOnly.h"

#include "foundation/extensions/QRVNPlainText.h"

#include <QAction>
#include <QMouseEvent>

HZXVideoSourcePickerIconOnly::HZXVideoSourcePickerIconOnly(std::shared_ptr<QRVNButtonTheme> theme, QWidget* parent)
    : QRVNButtonSimple(std::move(theme), parent) {
    updateTitle();
}

void HZXVideoSourcePickerIconOnly::addItemWithTitle(const QString& title) {
    QAction* item = popupMenu_.addAction(title);
    item->setCheckable(true);
    // Captures the action, not its index, because removing an earlier item shifts the indexes.
    connect(item, &QAction::triggered, this, [this, item] { handleMenuClick(item); });
    updateItemStates();
    updateTitle();
}

void HZXVideoSourcePickerIconOnly::removeItemAtIndex(int index) {
    const QList<QAction*> items = popupMenu_.actions();
    if (index < 0 || index >= items.size()) return;
    QAction* item = items.at(index);
    popupMenu_.removeAction(item);
    delete item;
    // Keeps the same source selected: with index 2 selected, removing item 0 gives 1. Removing the
    // selected item itself falls back to the first.
    if (index == selectedIndex_) {
        selectedIndex_ = 0;
    } else if (index < selectedIndex_) {
        --selectedIndex_;
    }
    updateItemStates();
    updateTitle();
}

void HZXVideoSourcePickerIconOnly::selectItemAtIndex(int index) {
    // The index is not checked here; one outside the menu leaves no item checked and the title
    // empty.
    selectedIndex_ = index;
    updateItemStates();
    updateTitle();
}

void HZXVideoSourcePickerIconOnly::updateItemStates() {
    const QList<QAction*> items = popupMenu_.actions();
    for (int i = 0; i < items.size(); ++i) items[i]->setChecked(i == selectedIndex_);
}

QString HZXVideoSourcePickerIconOnly::getSelectedTitle() const {
    const QList<QAction*> items = popupMenu_.actions();
    return selectedIndex_ >= 0 && selectedIndex_ < items.size() ? items[selectedIndex_]->text() : QString();
}

void HZXVideoSourcePickerIconOnly::updateTitle() { setToolTip(QRVNPlainText::toolTip(getSelectedTitle())); }

void HZXVideoSourcePickerIconOnly::mouseDown(QMouseEvent* event) {
    event->accept();
    const QList<QAction*> items = popupMenu_.actions();
    QAction* selected = selectedIndex_ >= 0 && selectedIndex_ < items.size() ? items[selectedIndex_] : nullptr;
    // popup() returns at once; the choice arrives later through handleMenuClick().
    popupMenu_.popup(mapToGlobal(QPoint(0, 10)), selected);
}

void HZXVideoSourcePickerIconOnly::handleMenuClick(QAction* item) {
    // The item's check state follows the selection, not the menu's own toggling.
    selectItemAtIndex(int(popupMenu_.actions().indexOf(item)));
    // Runs after the selection is updated, so both callbacks read the new index.
    handleClick(nullptr);
    if (selectionHandler_) selectionHandler_();
}
