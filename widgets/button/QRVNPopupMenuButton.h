#pragma once
// A simple button that opens a menu of tagged items on press and lets the user select one item or several.
// Its title is the selected items' titles joined by ", " (or "None"), followed by a drop-down arrow. Every
// change of selection is first planned (items to select, items to deselect), then applied, then reported
// to the button delegate and action and, item by item, to the popup-menu delegate. Programmatic selection
// (selectItemWithTag / deselectItemWithTag) tells nobody. GUI thread.

#include "widgets/button/QRVNButtonSimple.h"
#include "widgets/button/QRVNPMBItem.h"
#include "widgets/button/QRVNPMBPlan.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>


class QRVNPopupMenuButtonDelegate {
public:
    virtual ~QRVNPopupMenuButtonDelegate() = default;
    virtual void itemSelectedWithTag(const QVariant& tag) = 0;
    virtual void itemDeselectedWithTag(const QVariant& tag) = 0;
};

class QRVNPopupMenuButton : public QRVNButtonSimple {
public:
    using SortDescriptor = std::function<bool(const QRVNPMBItem& a, const QRVNPMBItem& b)>;   // a before b
    using Predicate = std::function<bool(const QRVNPMBItem& item)>;

    // A given theme is changed first: image right of the title, content aligned left.
    explicit QRVNPopupMenuButton(std::shared_ptr<QRVNButtonTheme> theme = nullptr, QWidget* parent = nullptr);
    ~QRVNPopupMenuButton() override;

    // Ignored without a title or a tag. The first item is selected at once when deselection is not allowed.
    void addItemWithTitle(const QString& title, const QVariant& tag);
    void removeItemWithTag(const QVariant& tag);
    void removeAllItems();
    void selectItemWithTag(const QVariant& tag);
    void deselectItemWithTag(const QVariant& tag);

    bool allowsDeselection() const { return allowsDeselection_; }
    void setAllowsDeselection(bool allows);
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows);
    bool showsOnlyIcon() const { return showsOnlyIcon_; }
    void setShowsOnlyIcon(bool only);
    void setSortDescriptor(SortDescriptor descriptor);
    void setSelectedPredicate(Predicate predicate) { selectedPredicate_ = std::move(predicate); }
    QRVNPopupMenuButtonDelegate* popupMenuButtonDelegate() const { return popupDelegate_.get(); }
    void setPopupMenuButtonDelegate(QRVNPopupMenuButtonDelegate* delegate) { popupDelegate_ = delegate; }
    const QList<QRVNPMBItemPointer>& items() const { return items_; }
    // Replaces the list as it stands (neither sorted nor mirrored into the menu).
    void setItems(QList<QRVNPMBItemPointer> items) { items_ = std::move(items); }
    QMenu* popupMenu() const { return popupMenu_; }

    QList<QVariant> selectedTags() const;
    QList<QRVNPMBItemPointer> selectedItems() const;
    QStringList selectedTitles() const;
    // The position of the first selected item, or 0.
    qsizetype firstSelectedIndex() const;
    QRVNPMBItemPointer itemAtIndex(qsizetype index) const;
    QRVNPMBItemPointer itemWithTag(const QVariant& tag) const;

    std::optional<QRVNPMBPlan> planToSelect(const QRVNPMBItemPointer& item) const;
    std::optional<QRVNPMBPlan> planToDeselect(const QRVNPMBItemPointer& item) const;
    void applyPlan(const std::optional<QRVNPMBPlan>& plan);
    // The user chose a menu entry.
    void handleMenuClick(QAction* entry);

    void mouseDown(QMouseEvent* event) override;
    void handleClick(QMouseEvent* event) override;

protected:
    void setup() override;
    void sortItems();
    void updateMenu();
    void updateTitle();
    void setTitleAndTooltip(const QString& text);
    void notifyDelegateAndTarget(const std::optional<QRVNPMBPlan>& plan);
    void notifyPopupMenuDelegate(const std::optional<QRVNPMBPlan>& plan);

private:
    bool allowsDeselection_ = false;
    bool allowsMultipleSelection_ = false;
    bool showsOnlyIcon_ = false;
    QRVNWeakDelegate<QRVNPopupMenuButtonDelegate> popupDelegate_;
    SortDescriptor sortDescriptor_;
    Predicate selectedPredicate_;
    QList<QRVNPMBItemPointer> items_;
    QPointer<QMenu> popupMenu_;
};
