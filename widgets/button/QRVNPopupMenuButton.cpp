/*
 * Keeps a list of shared items and mirrors it into a QMenu entry by entry, so that an action's
 * position in the menu is its item's index. A selection by tag or by menu is planned first;
 * applyPlan then sets the flags and rebuilds menu and title, and after a user's choice the two
 * notify steps follow. Check marks read an item's selected flag directly, while title, tags and
 * first index go through selectedPredicate_.
 */
#include "widgets/button/QRVNPopupMenuButton.h"

#include "foundation/extensions/QRVNImageExtensions.h"
#include "foundation/extensions/QRVNPlainText.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace {
// Changes the caller's theme object itself, not a copy, so other holders of the same theme see the
// new values. Null passes through.
std::shared_ptr<QRVNButtonTheme> adjusted(std::shared_ptr<QRVNButtonTheme> theme) {
    if (theme) {
        theme->imagePosition = QRVNImageRight;
        theme->contentAlignment = QRVNAlignLeft;
    }
    return theme;
}
} // namespace

QRVNPopupMenuButton::QRVNPopupMenuButton(std::shared_ptr<QRVNButtonTheme> theme, QWidget* parent)
    : QRVNButtonSimple(adjusted(std::move(theme)), parent) {}

// The menu is created without a parent, so no other QObject owns it. The QPointer is null if the
// menu is already gone, and deleting null does nothing.
QRVNPopupMenuButton::~QRVNPopupMenuButton() { delete popupMenu_; }

void QRVNPopupMenuButton::setup() {
    QRVNButtonSimple::setup();
    allowsDeselection_ = false;
    allowsMultipleSelection_ = false;
    showsOnlyIcon_ = false;
    popupDelegate_ = nullptr;
    // Compares case-sensitively by character code, so "B" comes before "a".
    sortDescriptor_ = [](const QRVNPMBItem& a, const QRVNPMBItem& b) { return QString::compare(a.title, b.title) < 0; };
    selectedPredicate_ = [](const QRVNPMBItem& item) { return item.selected; };
    items_.clear();
    setImageMonochrome(QRVNImageExtensions::imageOfDropdownArrow());
}

void QRVNPopupMenuButton::addItemWithTitle(const QString& title, const QVariant& tag) {
    // An empty title that is not null is accepted.
    if (title.isNull() || !tag.isValid())
        return;
    auto item = std::make_shared<QRVNPMBItem>(title, tag);
    // Tested before the append: only an item entering an empty list is preselected, later ones
    // arrive unselected.
    if (!allowsDeselection_ && items_.isEmpty())
        item->selected = true;
    items_.append(item);
    sortItems();
}

void QRVNPopupMenuButton::removeItemWithTag(const QVariant& tag) {
    const QRVNPMBItemPointer item = itemWithTag(tag);
    if (!item)
        return;
    // Removes by identity: another item with an equal tag stays in the list.
    items_.removeAll(item);
    updateMenu();
}

void QRVNPopupMenuButton::removeAllItems() {
    items_.clear();
    updateMenu();
}

void QRVNPopupMenuButton::selectItemWithTag(const QVariant& tag) {
    if (!tag.isValid())
        return;
    // An unknown tag gives a null item, hence no plan, and applyPlan then does nothing.
    applyPlan(planToSelect(itemWithTag(tag)));
}

void QRVNPopupMenuButton::deselectItemWithTag(const QVariant& tag) {
    if (!tag.isValid())
        return;
    applyPlan(planToDeselect(itemWithTag(tag)));
}

void QRVNPopupMenuButton::setAllowsDeselection(bool allows) {
    allowsDeselection_ = allows;
    // Without deselection something should be selected, so the first item in the current order
    // steps in when nothing is.
    if (!allows && selectedItems().isEmpty() && !items_.isEmpty()) {
        items_.first()->selected = true;
        updateMenu();
    }
}

void QRVNPopupMenuButton::setAllowsMultipleSelection(bool allows) {
    allowsMultipleSelection_ = allows;
    const auto selected = selectedItems();
    if (!allows && selected.size() >= 2) {
        // The first selected item in list order survives: of A, C and D only A stays. The list was
        // gathered beforehand, so clearing flags does not disturb the loop.
        for (qsizetype i = 1; i < selected.size(); ++i)
            selected[i]->selected = false;
        updateMenu();
    }
}

void QRVNPopupMenuButton::setShowsOnlyIcon(bool only) {
    if (only == showsOnlyIcon_)
        return;
    showsOnlyIcon_ = only;
    updateTitle();
}

void QRVNPopupMenuButton::setSortDescriptor(SortDescriptor descriptor) {
    sortDescriptor_ = std::move(descriptor);
    sortItems();
}

QList<QRVNPMBItemPointer> QRVNPopupMenuButton::selectedItems() const {
    QList<QRVNPMBItemPointer> selected;
    for (const auto& item : items_)
        if (selectedPredicate_ && selectedPredicate_(*item))
            selected << item;
    return selected;
}

QList<QVariant> QRVNPopupMenuButton::selectedTags() const {
    QList<QVariant> tags;
    // Equal tags are listed once, whereas selectedTitles keeps repeats.
    for (const auto& item : selectedItems())
        if (!tags.contains(item->tag))
            tags << item->tag;
    return tags;
}

QStringList QRVNPopupMenuButton::selectedTitles() const {
    QStringList titles;
    for (const auto& item : selectedItems())
        titles << item->title;
    return titles;
}

qsizetype QRVNPopupMenuButton::firstSelectedIndex() const {
    for (qsizetype i = 0; i < items_.size(); ++i)
        if (selectedPredicate_ && selectedPredicate_(*items_[i]))
            return i;
    // Zero also stands for "nothing selected" and for an empty list, so callers can't take it as
    // proof of a selection.
    return 0;
}

QRVNPMBItemPointer QRVNPopupMenuButton::itemAtIndex(qsizetype index) const {
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_[index];
}

QRVNPMBItemPointer QRVNPopupMenuButton::itemWithTag(const QVariant& tag) const {
    if (!tag.isValid())
        return nullptr;
    for (const auto& item : items_)
        if (item->tag == tag)
            return item;
    return nullptr;
}

void QRVNPopupMenuButton::sortItems() {
    // Stable, so items that compare equal keep their previous order. Without a descriptor the
    // order stands, but the menu is still rebuilt.
    if (sortDescriptor_)
        std::stable_sort(items_.begin(), items_.end(),
                         [this](const QRVNPMBItemPointer& a, const QRVNPMBItemPointer& b) { return sortDescriptor_(*a, *b); });
    updateMenu();
}

void QRVNPopupMenuButton::updateMenu() {
    if (!popupMenu_)
        popupMenu_ = new QMenu;
    // Deletes the old actions together with their connections, so pointers to earlier entries end
    // here.
    popupMenu_->clear();
    for (const auto& item : items_) {
        QAction* entry = popupMenu_->addAction(item->title);
        entry->setCheckable(true);
        entry->setChecked(item->selected);
        QObject::connect(entry, &QAction::triggered, this, [this, entry] { handleMenuClick(entry); });
    }
    updateTitle();
}

void QRVNPopupMenuButton::updateTitle() {
    const QStringList titles = selectedTitles();
    setTitleAndTooltip(titles.isEmpty() ? QStringLiteral("None") : titles.join(", "));
}

void QRVNPopupMenuButton::setTitleAndTooltip(const QString& text) {
    if (showsOnlyIcon_)
        setTitle(std::nullopt);
    else
        setTitle(text);
    // Set from the text even when only the icon shows, so the selection can still be read there.
    setToolTip(QRVNPlainText::toolTip(text));
}

std::optional<QRVNPMBPlan> QRVNPopupMenuButton::planToSelect(const QRVNPMBItemPointer& item) const {
    if (!item)
        return std::nullopt;
    QRVNPMBPlan plan;
    // Deselecting comes first because select then takes the chosen item out of toDeselect again.
    // With A selected, choosing B plans A off and B on; choosing A plans only A on.
    if (!allowsMultipleSelection_)
        for (const auto& selected : selectedItems())
            plan.deselect(selected);
    plan.select(item);
    return plan;
}

std::optional<QRVNPMBPlan> QRVNPopupMenuButton::planToDeselect(const QRVNPMBItemPointer& item) const {
    // Refuses to empty the selection: with one item selected and deselection not allowed there is
    // no plan, with two there is.
    if (!item || !(allowsDeselection_ || selectedItems().size() > 1))
        return std::nullopt;
    QRVNPMBPlan plan;
    plan.deselect(item);
    return plan;
}

void QRVNPopupMenuButton::applyPlan(const std::optional<QRVNPMBPlan>& plan) {
    if (!plan || !plan->hasChanges())
        return;
    for (const auto& item : plan->toDeselect)
        item->selected = false;
    for (const auto& item : plan->toSelect)
        item->selected = true;
    updateMenu();
}

void QRVNPopupMenuButton::handleMenuClick(QAction* entry) {
    if (!popupMenu_ || !entry)
        return;
    // Looked up before applyPlan, which may rebuild the menu and delete entry; entry must not be
    // used after that.
    const QRVNPMBItemPointer item = itemAtIndex(popupMenu_->actions().indexOf(entry));
    if (!item)
        return;
    const auto plan = item->selected ? planToDeselect(item) : planToSelect(item);
    applyPlan(plan);
    // Both reports come after the flags are set, so listeners that query the button see the new
    // selection.
    notifyDelegateAndTarget(plan);
    notifyPopupMenuDelegate(plan);
}

void QRVNPopupMenuButton::notifyDelegateAndTarget(const std::optional<QRVNPMBPlan>& plan) {
    // Calls the base version by name, since the override in this class is empty. There is no mouse
    // event to pass on.
    if (plan && plan->hasChanges())
        QRVNButtonSimple::handleClick(nullptr);
}

void QRVNPopupMenuButton::notifyPopupMenuDelegate(const std::optional<QRVNPMBPlan>& plan) {
    QRVNPopupMenuButtonDelegate* delegate = popupDelegate_.get();
    if (!plan || !delegate)
        return;
    // Going from A to B reports A deselected first, then B selected.
    for (const auto& item : plan->toDeselect)
        delegate->itemDeselectedWithTag(item->tag);
    for (const auto& item : plan->toSelect)
        delegate->itemSelectedWithTag(item->tag);
}

void QRVNPopupMenuButton::mouseDown(QMouseEvent*) {
    if (disabled() || items_.isEmpty() || !popupMenu_)
        return;
    const QList<QAction*> entries = popupMenu_->actions();
    // value() gives null when the menu has no entry at that index, and the menu then opens without
    // aligning to one.
    QAction* at = entries.value(firstSelectedIndex());
    // The menu opens over the button with the first selected entry under the pointer; it tracks itself.
    popupMenu_->popup(mapToGlobal(QPoint(0, 10)), at);
}

// Left empty so that a mouse click reports nothing by itself; the report comes from
// notifyDelegateAndTarget once a menu entry changes the selection.
void QRVNPopupMenuButton::handleClick(QMouseEvent*) {}
