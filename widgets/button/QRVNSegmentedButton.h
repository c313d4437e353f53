#pragma once
// Child buttons side by side as the segments of one control, with selection rules (selection, deselection
// and multiple selection each allowed or not), the set of selected indexes and a delegate told of every
// notified selection and deselection. A click on a segment selects it or, when selected, deselects it as
// the rules allow. GUI thread.

#include "widgets/button/QRVNButtonContainer.h"

#include <QMarginsF>

#include <set>

class QRVNSegmentedButton;

class QRVNSegmentedButtonDelegate {
public:
    virtual ~QRVNSegmentedButtonDelegate() = default;
    virtual void buttonSelectedIndex(QRVNSegmentedButton* button, std::uint64_t index) { (void)button, (void)index; }
    virtual void buttonDeselectedIndex(QRVNSegmentedButton* button, std::uint64_t index) { (void)button, (void)index; }
};

class QRVNSegmentedButton : public QRVNButtonContainer {
public:
    explicit QRVNSegmentedButton(QWidget* parent = nullptr);

    using QRVNButtonContainer::addButton;
    void addButton(QRVNButtonSimple* button, qsizetype index) override;

    bool allowsSelection() const { return selection_.allowsSelection(); }
    // Turning it off deselects every segment (notified).
    void setAllowsSelection(bool allows) { selection_.setAllowsSelection(allows); }
    bool allowsDeselection() const { return selection_.allowsDeselection(); }
    // Turning it off selects the first segment when none is selected.
    void setAllowsDeselection(bool allows) { selection_.setAllowsDeselection(allows); }
    bool allowsMultipleSelection() const { return selection_.allowsMultipleSelection(); }
    // Turning it off keeps only the lowest selected segment.
    void setAllowsMultipleSelection(bool allows) { selection_.setAllowsMultipleSelection(allows); }
    const std::set<std::uint64_t>& selectedIndexes() const { return selection_.selectedIndexes(); }
    void setSelectedIndexes(std::set<std::uint64_t> indexes) { selection_.setSelectedIndexes(std::move(indexes)); }

    QRVNSegmentedButtonDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(QRVNSegmentedButtonDelegate* delegate) { delegate_ = delegate; }
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    const QMarginsF& padding() const { return padding_; }
    void setPadding(const QMarginsF& padding);

    QSize sizeHint() const override;

protected:
    void setup() override;
    void updateConstraints() override;
    void recalculateSegmentedPositions();
    void delegateSelectedIndex(std::uint64_t index) override;
    void delegateDeselectedIndex(std::uint64_t index) override;

private:
    QRVNWeakDelegate<QRVNSegmentedButtonDelegate> delegate_;
    double spacing_ = 0;
    QMarginsF padding_;
};
