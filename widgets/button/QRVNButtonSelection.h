#pragma once
// The selection rules of the container buttons, without any widget. A plain container selects one child at
// a time; a segmented button adds its rules (selection, deselection and multiple selection each allowed
// or not) and a set of selected indexes; a choice button shows one child at a time and advances cyclically.
// The children's selected flags live with the owner: the model asks for them and tells every effect, in
// order, through the sink (child flag changes, binding push, action, delegate calls, which child shows).
// Indexes at or past the number of children are ignored. Any thread, one at a time.

#include <cstddef>
#include <cstdint>
#include <set>

class QRVNButtonSelectionSink {
public:
    virtual ~QRVNButtonSelectionSink() = default;
    virtual bool isChildSelected(std::size_t index) const = 0;
    virtual void setChildSelected(std::size_t index, bool selected) = 0;
    // A notified selection: push the index through the "selectedIndex" binding.
    virtual void pushSelectedIndex(std::uint64_t index) = 0;
    // A notified selection: call the target's action.
    virtual void performAction() = 0;
    virtual void delegateSelectedIndex(std::uint64_t index) = 0;
    virtual void delegateDeselectedIndex(std::uint64_t index) = 0;
    // Choice buttons: show only this child.
    virtual void showOnlyChild(std::size_t index) = 0;
};

class QRVNButtonSelection {
public:
    enum class Kind { Plain, Segmented, Choice };

    QRVNButtonSelection(Kind kind, QRVNButtonSelectionSink& sink) : kind_(kind), sink_(sink) {}

    Kind kind() const { return kind_; }
    std::size_t childCount() const { return count_; }
    std::uint64_t selectedIndex() const { return selectedIndex_; }
    const std::set<std::uint64_t>& selectedIndexes() const { return selectedIndexes_; }
    // Replaces the set without touching the children.
    void setSelectedIndexes(std::set<std::uint64_t> indexes) { selectedIndexes_ = std::move(indexes); }

    // A child was appended; applies the kind's rule for new children.
    void childAdded();

    // The binding's direction: selects without push, action or delegate call.
    void setSelectedIndex(std::uint64_t index);
    void selectIndex(std::size_t index, bool notify);
    // The container's deselection (segmented: only when two are selected or deselection is allowed).
    void deselectIndex(std::size_t index);
    // A child reported a click (segmented: toggles it under the rules).
    void childClicked(std::size_t index);
    // The choice button's click: the next child, cyclically; nothing without children.
    void advance();

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows);
    bool allowsDeselection() const { return allowsDeselection_; }
    void setAllowsDeselection(bool allows);
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows);

    // The segment position of a child among count children: 0 alone, 1 first, 2 middle, 3 last.
    static std::int64_t segmentPosition(std::size_t index, std::size_t count);

private:
    void selectAll(std::size_t index, bool notify);   // the container's rule: deselect all, then select
    void selectInternal(std::size_t index, bool notify);
    void deselectInternal(std::size_t index, bool notify);
    void selectFirstChild();
    bool valid(std::size_t index) const { return index < count_; }

    Kind kind_;
    QRVNButtonSelectionSink& sink_;
    std::size_t count_ = 0;
    std::uint64_t selectedIndex_ = 0;
    std::set<std::uint64_t> selectedIndexes_;
    bool allowsSelection_ = true;
    bool allowsDeselection_ = true;
    bool allowsMultipleSelection_ = false;
};
