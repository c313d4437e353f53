/*
 * Turns each request into calls of two primitives, selectInternal() and deselectInternal(), which
 * change a child's flag through the sink and send the effects. The public methods check the range
 * and the rules of the kind, then choose which primitives to run. The owner must hold the new
 * child before it calls childAdded(), since the flag is asked for at once.
 */
#include "widgets/button/QRVNButtonSelection.h"

std::int64_t QRVNButtonSelection::segmentPosition(std::size_t index, std::size_t count) {
    if (count == 1)
        return 0;
    if (index == 0)
        return 1;
    return index + 1 == count ? 3 : 2;
}

void QRVNButtonSelection::childAdded() {
    ++count_;
    if (kind_ == Kind::Segmented && !allowsDeselection_ && count_ == 1)
        selectFirstChild();
    // Every added child brings a choice button back to child 0, which also hides the newcomer.
    if (kind_ == Kind::Choice)
        selectInternal(0, false);
}

void QRVNButtonSelection::setSelectedIndex(std::uint64_t index) {
    if (index >= count_)
        return;
    // Stored before the rules run, so selectedIndex() follows the model even when a segmented
    // button refuses the selection.
    selectedIndex_ = index;
    selectIndex(static_cast<std::size_t>(index), false);
}

void QRVNButtonSelection::selectIndex(std::size_t index, bool notify) {
    if (!valid(index))
        return;
    if (kind_ == Kind::Segmented) {
        if (!allowsSelection_)
            return;
        if (allowsMultipleSelection_) {
            selectInternal(index, notify);
            return;
        }
    }
    selectAll(index, notify);
}

// The wanted child is deselected too, so choosing one that is already selected in a plain
// container sends the push and action again.
void QRVNButtonSelection::selectAll(std::size_t index, bool notify) {
    for (std::size_t i = 0; i < count_; ++i)
        deselectInternal(i, notify);
    selectInternal(index, notify);
}

void QRVNButtonSelection::deselectIndex(std::size_t index) {
    if (!valid(index))
        return;
    // With deselection forbidden, {2} stays as it is, while {1, 2} may lose one.
    if (kind_ == Kind::Segmented && !(selectedIndexes_.size() >= 2 || allowsDeselection_))
        return;
    deselectInternal(index, true);
}

void QRVNButtonSelection::childClicked(std::size_t index) {
    if (kind_ != Kind::Segmented || !valid(index))
        return;
    if (sink_.isChildSelected(index))
        deselectIndex(index);
    else
        selectIndex(index, true);
}

void QRVNButtonSelection::advance() {
    if (count_ == 0)
        return;
    // With three children, 2 leads to 3 % 3 = 0. A single child is chosen again, with its
    // notifications.
    selectIndex(static_cast<std::size_t>((selectedIndex_ + 1) % count_), true);
}

void QRVNButtonSelection::selectInternal(std::size_t index, bool notify) {
    if (!valid(index) || sink_.isChildSelected(index))
        return;
    sink_.setChildSelected(index, true);
    selectedIndex_ = index;
    // The model gets the index before the action runs, so the action's receiver can already read
    // it there.
    if (notify) {
        sink_.pushSelectedIndex(selectedIndex_);
        sink_.performAction();
    }
    if (kind_ == Kind::Segmented) {
        selectedIndexes_.insert(index);
        if (notify)
            sink_.delegateSelectedIndex(index);
    } else if (kind_ == Kind::Choice) {
        if (notify)
            sink_.delegateSelectedIndex(index);
        sink_.showOnlyChild(index);
        // A choice child carries the flag only during the calls above. Left set, it would make the
        // early return block the reselection of child 0 in childAdded().
        sink_.setChildSelected(index, false);
    }
}

// Sends no push or action, and selectedIndex_ keeps its last value.
void QRVNButtonSelection::deselectInternal(std::size_t index, bool notify) {
    if (!valid(index) || !sink_.isChildSelected(index))
        return;
    sink_.setChildSelected(index, false);
    if (kind_ == Kind::Segmented) {
        selectedIndexes_.erase(index);
        if (notify)
            sink_.delegateDeselectedIndex(index);
    }
}

void QRVNButtonSelection::selectFirstChild() {
    if (selectedIndexes_.empty() && count_ > 0)
        selectInternal(0, true);
}

void QRVNButtonSelection::setAllowsSelection(bool allows) {
    allowsSelection_ = allows;
    if (!allows)
        for (std::size_t i = 0; i < count_; ++i)
            deselectInternal(i, true);
}

void QRVNButtonSelection::setAllowsDeselection(bool allows) {
    allowsDeselection_ = allows;
    if (!allows)
        selectFirstChild();
}

void QRVNButtonSelection::setAllowsMultipleSelection(bool allows) {
    allowsMultipleSelection_ = allows;
    if (allows || selectedIndexes_.empty())
        return;
    // The set is ordered, so its first element is the lowest. It is copied because the loop
    // empties the set: {1, 3} reports 1 and 3 deselected, then 1 selected.
    const std::uint64_t lowest = *selectedIndexes_.begin();
    for (std::size_t i = 0; i < count_; ++i)
        deselectInternal(i, true);
    selectInternal(static_cast<std::size_t>(lowest), true);
}
