/*
 * Wraps a combo box as the presenter's list of sources and reports the user's choices to one
 * replaceable handler. The box may be freed by its parent at any time, so the methods check the
 * guarded pointer first and then do nothing or return an empty result.
 */
#include "app/modules/video_in/VexelSourcePickerView.h"

#include <QComboBox>
#include <QStringList>

VexelSourcePickerView::VexelSourcePickerView(bool iconOnly) : iconOnly_(iconOnly), box_(new QComboBox()) {
    box_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box_->setFixedWidth(iconOnly ? 28 : 180);
    // The lambda shares the holder, not the function in it, so a handler set later is the one
    // called.
    auto handler = handler_;
    QObject::connect(box_.data(), QOverload<int>::of(&QComboBox::activated), box_.data(), [handler](int) {
        if (*handler) (*handler)();
    });
}

VexelSourcePickerView::~VexelSourcePickerView() {
    // A picker never laid into a panel has no owner but us.
    if (box_ && !box_->parent()) delete box_.data();
}

void VexelSourcePickerView::addItemWithTitle(const QString& title) {
    if (box_) box_->addItem(title);  // item text is plain text
}

void VexelSourcePickerView::removeItemAtIndex(int index) {
    if (box_ && index >= 0 && index < box_->count()) box_->removeItem(index);
}

void VexelSourcePickerView::selectItemAtIndex(int index) {
    if (box_ && index >= 0 && index < box_->count()) box_->setCurrentIndex(index);
}

int VexelSourcePickerView::indexOfSelectedItem() const { return box_ ? box_->currentIndex() : -1; }

void VexelSourcePickerView::setSelectionHandler(std::function<void()> handler) { *handler_ = std::move(handler); }

QWidget* VexelSourcePickerView::widget() const { return box_.data(); }

QStringList VexelSourcePickerView::titles() const {
    QStringList list;
    if (!box_) return list;
    for (int i = 0; i < box_->count(); ++i) list.append(box_->itemText(i));
    return list;
}

// Calls the handler itself, because setCurrentIndex does not emit activated; that signal comes
// only from user interaction.
void VexelSourcePickerView::choose(int index) {
    if (!box_ || index < 0 || index >= box_->count()) return;
    box_->setCurrentIndex(index);
    if (*handler_) (*handler_)();
}
