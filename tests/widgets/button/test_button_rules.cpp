// The QWidget-free rules of the buttons: press tracking and clicks, container selection, popup plans.
#include "widgets/button/QRVNButtonSelection.h"
#include "widgets/button/QRVNButtonStateMachine.h"
#include "widgets/button/QRVNPMBPlan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Stands in for the view behind the state machine and counts callbacks, so a test can tell a
// stored state from a redraw and a release from a click.
class Host : public QRVNButtonStateHost {
public:
    void buttonStateDidChange() override { ++redraws; }
    void buttonDidClick() override { ++clicks; }
    void buttonDidResign() override { ++resigns; }
    int redraws = 0, clicks = 0, resigns = 0;
};

// The host is declared before the button because the button takes a reference to it when
// constructed. Members are built in order of declaration and destroyed in reverse, so the host
// outlives its user.
struct Press : ::testing::Test {
    Host host;
    QRVNButtonStateMachine button{host};
};

} // namespace

// Follows one press through Hover, Active, Normal, Active and back to Hover. Leaving the button
// during a press drops the active look but does not end the press, so coming back restores it
// without another mouseDown.
TEST_F(Press, dragOutAndBackInThenReleaseInsideClicksOnce) {
    button.mouseEntered();
    EXPECT_EQ(button.state(), QRVNButtonStateHover);
    button.mouseDown();
    EXPECT_EQ(button.state(), QRVNButtonStateActive);
    button.mouseDragged(false);
    EXPECT_EQ(button.state(), QRVNButtonStateNormal);
    button.mouseDragged(false);   // still outside: nothing
    button.mouseDragged(true);
    EXPECT_EQ(button.state(), QRVNButtonStateActive);
    button.mouseUp(true);
    EXPECT_EQ(host.clicks, 1);
    // A release inside ends in Hover, not Normal, because the pointer is still over the button.
    EXPECT_EQ(button.state(), QRVNButtonStateHover);
    EXPECT_FALSE(button.isDragging());
    // One press resigns once, however many times the pointer crossed the edge on the way.
    EXPECT_EQ(host.resigns, 1);
}

// The state is already Normal when the release comes, and it stays there because the pointer is
// elsewhere. The press still has to end, or the next drag would count as part of it.
TEST_F(Press, releaseOutsideIsNoClick) {
    button.mouseDown();
    button.mouseDragged(false);
    button.mouseUp(false);
    EXPECT_EQ(host.clicks, 0);
    EXPECT_EQ(button.state(), QRVNButtonStateNormal);
    EXPECT_FALSE(button.isDragging());
}

// The disabled flag is looked at when a press begins, not when it ends. The first release
// therefore clicks, while the second belongs to no press and leaves the count at 1.
TEST_F(Press, disabledDuringAPressStillClicksButAnUnpressedDisabledButtonIgnoresTheRelease) {
    button.mouseDown();
    button.setDisabled(true);
    EXPECT_EQ(button.state(), QRVNButtonStateActive) << "disabling changes no state";
    button.mouseUp(true);
    EXPECT_EQ(host.clicks, 1);
    button.mouseDown();   // disabled: ignored
    EXPECT_FALSE(button.isDragging());
    button.mouseUp(true);
    EXPECT_EQ(host.clicks, 1);
    // The count is taken at this point because the press above may have caused redraws of its own;
    // what matters is that enter and exit add none.
    const int redraws = host.redraws;
    button.mouseEntered();
    button.mouseExited();
    EXPECT_EQ(host.redraws, redraws) << "a disabled button ignores enter and exit";
}

// The become calls redraw even when the state is the same as before, so two calls to becomeNormal
// give 2. setState stores the value without telling the host, and a caller who wants it on screen
// must ask for the redraw separately.
TEST_F(Press, becomeRedrawsEvenWithoutChange) {
    button.becomeNormal();
    button.becomeNormal();
    EXPECT_EQ(host.redraws, 2);
    button.setState(QRVNButtonStateHover);
    EXPECT_EQ(host.redraws, 2) << "setState stores only";
}

// Covers ending a press without any mouseUp: both the state and the dragging flag go back to rest.
TEST_F(Press, resetEndsThePress) {
    button.mouseDown();
    button.resetDragging();
    EXPECT_EQ(button.state(), QRVNButtonStateNormal);
    EXPECT_FALSE(button.isDragging());
}

namespace {

// Records every effect of the selection model as a short word.
class Sink : public QRVNButtonSelectionSink {
public:
    // An index past the stored flags reads as unselected, so a child may be added to the model
    // before a flag was ever stored for it.
    bool isChildSelected(std::size_t i) const override { return i < flags.size() && flags[i]; }
    // Flag changes are stored but not written to the log. The effect lists in the tests thus show
    // what was told to the outside, and the flags are compared separately.
    void setChildSelected(std::size_t i, bool s) override {
        if (flags.size() <= i)
            flags.resize(i + 1);
        flags[i] = s;
    }
    void pushSelectedIndex(std::uint64_t i) override { log.push_back("push" + std::to_string(i)); }
    void performAction() override {
        log.push_back("action");
        // Notes whether the chosen index had already joined the selected set while the action was
        // running. A sink without a model records false.
        actionSawIndexInSet.push_back(model && model->selectedIndexes().count(model->selectedIndex()) != 0);
    }
    void delegateSelectedIndex(std::uint64_t i) override { log.push_back("+" + std::to_string(i)); }
    void delegateDeselectedIndex(std::uint64_t i) override { log.push_back("-" + std::to_string(i)); }
    void showOnlyChild(std::size_t i) override { log.push_back("show" + std::to_string(i)); }

    std::vector<bool> flags;
    std::vector<std::string> log;
    std::vector<bool> actionSawIndexInSet;
    // Filled in after construction, because the model needs the sink first. It is not owned, and
    // the tests keep both on the stack.
    const QRVNButtonSelection* model = nullptr;
};

using Kind = QRVNButtonSelection::Kind;

// One row of the rules table: a starting arrangement, the act under test, and the three results
// compared afterwards, namely the log, the child flags and the selected index.
struct SelectionCase {
    const char* name;
    Kind kind;
    // Children added before arrange runs. Rows that test adding a child start from 0 and call
    // childAdded themselves.
    std::size_t children;
    std::function<void(QRVNButtonSelection&)> arrange;   // before the log is cleared
    std::function<void(QRVNButtonSelection&)> act;
    std::vector<std::string> effects;
    std::vector<bool> selected;
    // Compared even when nothing is selected, since the model keeps the last index after a
    // deselection: clicking segment 1 twice leaves no flag set but the index at 1.
    std::uint64_t selectedIndex;
};

} // namespace

// Runs the selection rules of the three container kinds as data, with a fresh sink and model per
// row so that no row depends on another.
TEST(Selection, rulesTable) {
    auto none = [](QRVNButtonSelection&) {};
    // The order inside an effect list is part of the rule. With 0 selected, a click on 2 gives -0,
    // push2, action, +2: the old child is reported first, then the binding, the action and the
    // delegate hear of the new one. Turning multiple selection off with 1 and 3 selected first
    // deselects both and then selects 1 again, giving -1, -3, push1, action, +1.
    const std::vector<SelectionCase> cases = {
        {"first child of a segmented button without deselection is selected and told", Kind::Segmented, 0,
         [](QRVNButtonSelection& s) { s.setAllowsDeselection(false); },
         [](QRVNButtonSelection& s) { s.childAdded(); }, {"push0", "action", "+0"}, {true}, 0},
        {"the only selected segment cannot be deselected without deselection", Kind::Segmented, 2,
         [](QRVNButtonSelection& s) { s.setAllowsDeselection(false); },
         [](QRVNButtonSelection& s) { s.childClicked(0); }, {}, {true, false}, 0},
        {"single selection: click 2 while 0 is selected", Kind::Segmented, 3,
         [](QRVNButtonSelection& s) { s.selectIndex(0, true); },
         [](QRVNButtonSelection& s) { s.childClicked(2); }, {"-0", "push2", "action", "+2"}, {false, false, true}, 2},
        {"clicking the selected segment deselects it when allowed; selectedIndex stays", Kind::Segmented, 3,
         [](QRVNButtonSelection& s) { s.selectIndex(1, true); },
         [](QRVNButtonSelection& s) { s.childClicked(1); }, {"-1"}, {false, false, false}, 1},
        {"multiple selection keeps the others", Kind::Segmented, 3,
         [](QRVNButtonSelection& s) { s.setAllowsMultipleSelection(true); s.childClicked(0); },
         [](QRVNButtonSelection& s) { s.childClicked(2); }, {"push2", "action", "+2"}, {true, false, true}, 2},
        {"the last of several selected may go even without deselection", Kind::Segmented, 3,
         [](QRVNButtonSelection& s) { s.setAllowsMultipleSelection(true); s.childClicked(0); s.childClicked(2); s.setAllowsDeselection(false); },
         [](QRVNButtonSelection& s) { s.childClicked(2); s.childClicked(0); }, {"-2"}, {true, false, false}, 2},
        {"multiple selection turned off keeps the lowest", Kind::Segmented, 4,
         [](QRVNButtonSelection& s) { s.setAllowsMultipleSelection(true); s.childClicked(3); s.childClicked(1); },
         [](QRVNButtonSelection& s) { s.setAllowsMultipleSelection(false); }, {"-1", "-3", "push1", "action", "+1"}, {false, true, false, false}, 1},
        {"selection turned off deselects every segment, told", Kind::Segmented, 3,
         [](QRVNButtonSelection& s) { s.childClicked(1); },
         [](QRVNButtonSelection& s) { s.setAllowsSelection(false); s.childClicked(2); }, {"-1"}, {false, false, false}, 1},
        {"deselection turned off selects the first when none is", Kind::Segmented, 2, none,
         [](QRVNButtonSelection& s) { s.setAllowsDeselection(false); }, {"push0", "action", "+0"}, {true, false}, 0},
        {"the binding's direction selects silently", Kind::Segmented, 3, none,
         [](QRVNButtonSelection& s) { s.setSelectedIndex(2); }, {}, {false, false, true}, 2},
        {"an index past the children selects nothing", Kind::Segmented, 3, none,
         [](QRVNButtonSelection& s) { s.setSelectedIndex(3); s.selectIndex(7, true); s.deselectIndex(9); s.childClicked(5); }, {}, {false, false, false}, 0},
        {"plain container selects one child, told through binding and action only", Kind::Plain, 3,
         [](QRVNButtonSelection& s) { s.selectIndex(0, true); },
         [](QRVNButtonSelection& s) { s.selectIndex(1, true); s.childClicked(2); }, {"push1", "action"}, {false, true, false}, 1},
        {"choice: first child shows after each addition, silently", Kind::Choice, 0, none,
         [](QRVNButtonSelection& s) { s.childAdded(); s.childAdded(); }, {"show0", "show0"}, {false, false}, 0},
        {"choice: a click at the last child goes round to the first", Kind::Choice, 3,
         [](QRVNButtonSelection& s) { s.setSelectedIndex(2); },
         [](QRVNButtonSelection& s) { s.advance(); }, {"push0", "action", "+0", "show0"}, {false, false, false}, 0},
        {"choice: click advances by one", Kind::Choice, 3, none,
         [](QRVNButtonSelection& s) { s.advance(); }, {"push1", "action", "+1", "show1"}, {false, false, false}, 1},
        {"choice without children ignores the click", Kind::Choice, 0, none,
         [](QRVNButtonSelection& s) { s.advance(); s.setSelectedIndex(0); }, {}, {}, 0},
        {"choice ignores a model index past its children", Kind::Choice, 2, none,
         [](QRVNButtonSelection& s) { s.setSelectedIndex(2); }, {}, {false, false}, 0},
    };
    for (const SelectionCase& c : cases) {
        Sink sink;
        QRVNButtonSelection model(c.kind, sink);
        sink.model = &model;
        for (std::size_t i = 0; i < c.children; ++i) {
            // The flag is stored before the model hears of the child, so the model finds a
            // defined, unselected child at that index.
            sink.setChildSelected(i, false);
            model.childAdded();
        }
        c.arrange(model);
        // Effects of adding children and arranging are dropped here, which leaves the log holding
        // the act alone. Flags and index are kept, as they are the state the act starts from.
        sink.log.clear();
        c.act(model);
        EXPECT_EQ(sink.log, c.effects) << c.name;
        std::vector<bool> flags = sink.flags;
        // Both lists must have the same length to compare equal. Rows that start with 0 children
        // may leave the flags empty, and the resize fills them with false: two silent additions to
        // a choice button compare as {false, false}.
        flags.resize(c.selected.size());
        EXPECT_EQ(flags, c.selected) << c.name;
        EXPECT_EQ(model.selectedIndex(), c.selectedIndex) << c.name;
    }
}

// An action handler that reads selectedIndexes() does not find the new index there yet, although
// selectedIndex() already names it. The set holds 2 once the click has returned.
TEST(Selection, actionRunsBeforeTheIndexJoinsTheSelectedSet) {
    Sink sink;
    QRVNButtonSelection model(Kind::Segmented, sink);
    sink.model = &model;
    for (int i = 0; i < 3; ++i)
        model.childAdded();
    model.childClicked(2);
    // The size is asserted first because the next line reads element 0.
    ASSERT_EQ(sink.actionSawIndexInSet.size(), 1u);
    EXPECT_FALSE(sink.actionSawIndexInSet[0]);
    EXPECT_EQ(model.selectedIndexes(), (std::set<std::uint64_t>{2}));
}

// A lone segment gets 0 because it has no neighbour. Otherwise the first is 1, the last 3 and
// those between 2, so with two segments the second is 3 and no 2 occurs.
TEST(Selection, segmentPositions) {
    EXPECT_EQ(QRVNButtonSelection::segmentPosition(0, 1), 0);
    const std::vector<std::int64_t> three = {QRVNButtonSelection::segmentPosition(0, 3), QRVNButtonSelection::segmentPosition(1, 3),
                                             QRVNButtonSelection::segmentPosition(2, 3)};
    EXPECT_EQ(three, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(QRVNButtonSelection::segmentPosition(1, 2), 3);
}

// Choosing an item for one list takes it out of the other, so the last call decides. After
// deselect, select, deselect, the item stands in toDeselect alone and the plan still counts as
// having changes.
TEST(PopupPlan, anItemIsInOneListOnly) {
    auto a = std::make_shared<QRVNPMBItem>("a", 1);
    QRVNPMBPlan plan;
    EXPECT_FALSE(plan.hasChanges());
    plan.deselect(a);
    plan.select(a);
    EXPECT_TRUE(plan.toDeselect.empty());
    ASSERT_EQ(plan.toSelect.size(), 1u);
    plan.deselect(a);
    EXPECT_TRUE(plan.toSelect.empty());
    EXPECT_TRUE(plan.hasChanges());
}
