// Undo groups, the change manager and the undo manager they stand on.
#include "engine/model/runtime/undo/HZXPatchChangeManager.h"
#include "engine/model/runtime/undo/HZXUndoComposite.h"
#include "engine/model/runtime/undo/HZXUndoOnlyFirst.h"
#include "engine/model/runtime/undo/UndoManager.h"
#include "foundation/extensions/QRVNNotificationCenter.h"
#include "tests/engine/model/runtime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A value with undoable sets: each set registers the step back to the old value, like the parameters do.
struct Counter : std::enable_shared_from_this<Counter> {
    int value = 0;
    // Borrowed and optional: the counter doesn't own the vector, and setFromUndo skips logging
    // while this is null.
    std::vector<std::string>* log = nullptr;

    // Needs a counter owned by a shared_ptr, since shared_from_this throws on one that isn't.
    void set(int newValue, const HZXUndoGroupRef& group) {
        // Registered before the assignment so that std::any(value) captures the old value. Going
        // from 0 to 5 stores 0; with the two lines swapped it would store 5, and undo would change
        // nothing.
        group->addUndoWithTarget(shared_from_this(), &Counter::setFromUndo, "setFromUndo:", std::any(value));
        value = newValue;
    }
    // The any must hold an int, as set() stores it; another type makes any_cast throw.
    void setFromUndo(const std::any& old) {
        if (log) {
            log->push_back("undo to " + std::to_string(std::any_cast<int>(old)));
        }
        // Restoring runs through set() with a group of its own, so the restore registers its own
        // inverse. Undoing 0 to 5 calls set(0), which records 5, and that becomes the redo step.
        HZXPatchChangeManager::performWithCompositeUndo(
            [&](const HZXUndoGroupRef& group) { set(std::any_cast<int>(old), group); });
    }
};

// The tests share one undo manager, reached through HZXPatchChangeManager, so the fixture empties
// it on both sides of each test.
class UndoGroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Draining comes first: work still queued on the main queue could otherwise register a
        // step after the history was cleared.
        drainMainQueue();
        HZXPatchChangeManager::clearChanges();
    }
    void TearDown() override {
        drainMainQueue();
        // Many steps hold references to locals of the test body, which are gone by now, so the
        // history has to be dropped before a later test could undo into them.
        HZXPatchChangeManager::clearChanges();
    }
    UndoManager& manager() { return HZXPatchChangeManager::undoManager(); }
    // Builds a step whose label serves as its selector and as the text it logs when performed. The
    // label is copied into the callback but the log is held by reference, so the log must outlive
    // any undo.
    static HZXUndoSingle step(std::vector<std::string>& log, std::string label) {
        auto target = std::make_shared<int>(0);
        return HZXUndoSingle(target, label, [&log, label](const std::any&) { log.push_back(label); }, {});
    }
};

TEST_F(UndoGroupsTest, compositeAppendsOtherGroupsStepsAfterItsOwnInOrder) {
    std::vector<std::string> log;
    HZXUndoComposite first;
    first.addUndo(step(log, "a"));
    HZXUndoComposite second;
    second.addUndo(step(log, "b"));
    second.addUndo(step(log, "c"));
    first.addUndoGroup(second);
    std::vector<std::string> selectors;
    // The steps are inspected, not performed, so order is read from the selectors and the log
    // stays empty.
    for (const HZXUndoSingle& s : first.undos()) {
        selectors.push_back(s.selector());
    }
    EXPECT_EQ(selectors, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(UndoGroupsTest, onlyFirstKeepsTheFirstStepOfThreeAndOfAnotherGroupOnlyWhenEmpty) {
    std::vector<std::string> log;
    HZXUndoOnlyFirst group;
    group.addUndo(step(log, "a"));
    group.addUndo(step(log, "b"));
    group.addUndo(step(log, "c"));
    // An assertion rather than an expectation, because the next line indexes element 0.
    ASSERT_EQ(group.undos().size(), 1u);
    EXPECT_EQ(group.undos()[0].selector(), "a");

    HZXUndoComposite other;
    other.addUndo(step(log, "x"));
    other.addUndo(step(log, "y"));
    group.addUndoGroup(other);
    EXPECT_EQ(group.undos()[0].selector(), "a") << "a group that has a step takes none from another";

    HZXUndoOnlyFirst empty;
    // Taking the first step of a group without steps must be a no-op; the group stays empty and
    // can still accept one below.
    empty.addUndoGroup(HZXUndoComposite());
    EXPECT_TRUE(empty.undos().empty()) << "an empty other group gives nothing";
    // Now the receiving group is empty and the other holds x and y: x is taken, y is dropped.
    empty.addUndoGroup(other);
    ASSERT_EQ(empty.undos().size(), 1u);
    EXPECT_EQ(empty.undos()[0].selector(), "x");
}

TEST_F(UndoGroupsTest, emptyOrMissingGroupChangesNeitherHistoryNorActionName) {
    std::vector<std::string> log;
    auto named = HZXUndoComposite::groupWithName(QString("Patch Cable"));
    named->addUndo(step(log, "a"));
    HZXPatchChangeManager::registerUndoGroup(named);
    // This group has a name but no steps. Were its name applied anyway, the action would read
    // "Other" instead of "Patch Cable".
    HZXPatchChangeManager::registerUndoGroup(HZXUndoComposite::groupWithName(QString("Other")));
    HZXPatchChangeManager::registerUndoGroup(nullptr);
    drainMainQueue();
    EXPECT_EQ(manager().undoCount(), 1);
    EXPECT_EQ(manager().undoActionName(), "Patch Cable");
}

TEST_F(UndoGroupsTest, unnamedGroupInTheSamePassKeepsThePreviousActionName) {
    std::vector<std::string> log;
    auto named = HZXUndoComposite::groupWithName(QString("Randomize Knobs"));
    named->addUndo(step(log, "a"));
    auto unnamed = HZXUndoComposite::anonymousGroup();
    unnamed->addUndo(step(log, "b"));
    // No drain between the two registrations, so both land in the same pass. The unnamed group
    // goes second, where it would overwrite the name if an empty one counted.
    HZXPatchChangeManager::registerUndoGroup(named);
    HZXPatchChangeManager::registerUndoGroup(unnamed);
    drainMainQueue();
    EXPECT_EQ(manager().undoCount(), 1) << "one pass of the event loop is one user step";
    EXPECT_EQ(manager().undoActionName(), "Randomize Knobs");
    manager().undo();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"})) << "a user step is undone last registration first";
}

TEST_F(UndoGroupsTest, separatePassesAreSeparateUserSteps) {
    std::vector<std::string> log;
    for (const char* label : {"a", "b"}) {
        auto group = HZXUndoComposite::groupWithName(QString(label));
        group->addUndo(step(log, label));
        // The group is handed over through the main queue, so the drain must come inside the loop:
        // it lets the registration run and ends the pass before the next label. Draining once
        // after the loop could merge both into one step.
        HZXPatchChangeManager::registerUndoGroupAsyncOnMainQueue(group);
        drainMainQueue();
    }
    EXPECT_EQ(manager().undoCount(), 2);
    EXPECT_EQ(manager().undoActionName(), "b");
}

TEST_F(UndoGroupsTest, undoRegistersTheRedoStepAndRedoTheUndoStepAgain) {
    auto counter = std::make_shared<Counter>();
    HZXPatchChangeManager::performWithActionName("Edit Level", [&](const HZXUndoGroupRef& group) { counter->set(5, group); });
    drainMainQueue();
    ASSERT_EQ(counter->value, 5);
    ASSERT_TRUE(manager().canUndo());

    // First undo: set(0) runs and records 5, so the entry moves from the undo side to the redo
    // side.
    manager().undo();
    EXPECT_EQ(counter->value, 0);
    EXPECT_FALSE(manager().canUndo());
    ASSERT_TRUE(manager().canRedo());
    EXPECT_EQ(manager().redoActionName(), "Edit Level") << "the redo step keeps the name of what was undone";

    // Redo calls setFromUndo with 5, which records 0 again. This registration must land on the
    // undo side, or the last undo below would have nothing to restore.
    manager().redo();
    EXPECT_EQ(counter->value, 5);
    EXPECT_TRUE(manager().canUndo());
    EXPECT_FALSE(manager().canRedo());
    EXPECT_EQ(manager().undoActionName(), "Edit Level");

    manager().undo();
    EXPECT_EQ(counter->value, 0);
}

TEST_F(UndoGroupsTest, aNewEditDropsTheRedoHistory) {
    auto counter = std::make_shared<Counter>();
    HZXPatchChangeManager::performWithCompositeUndo([&](const HZXUndoGroupRef& group) { counter->set(1, group); });
    drainMainQueue();
    manager().undo();
    ASSERT_TRUE(manager().canRedo());
    // Deliberately not drained before the check: redo history goes when the edit is registered,
    // not when its pass ends.
    HZXPatchChangeManager::performWithCompositeUndo([&](const HZXUndoGroupRef& group) { counter->set(2, group); });
    EXPECT_FALSE(manager().canRedo());
}

TEST_F(UndoGroupsTest, afterClearChangesUndoIsUnavailableUntilTheNextEdit) {
    auto counter = std::make_shared<Counter>();
    HZXPatchChangeManager::performWithCompositeUndo([&](const HZXUndoGroupRef& group) { counter->set(1, group); });
    drainMainQueue();
    HZXPatchChangeManager::clearChanges();
    EXPECT_FALSE(manager().canUndo());
    EXPECT_FALSE(manager().canRedo());
    // With the history cleared, undo must do nothing. Clearing forgets the steps but leaves the
    // value at 1.
    manager().undo();
    EXPECT_EQ(counter->value, 1);
    HZXPatchChangeManager::performWithCompositeUndo([&](const HZXUndoGroupRef& group) { counter->set(2, group); });
    drainMainQueue();
    EXPECT_TRUE(manager().canUndo());
}

TEST_F(UndoGroupsTest, undoBeforeTheEventPassEndsUndoesTheStepStillOpen) {
    auto counter = std::make_shared<Counter>();
    HZXPatchChangeManager::performWithCompositeUndo([&](const HZXUndoGroupRef& group) { counter->set(3, group); });
    // The pass hasn't ended, so the step is still open; undo has to close it first and then
    // perform it.
    manager().undo();
    EXPECT_EQ(counter->value, 0);
    // Ending the pass after its step was already undone must not add an empty step, hence 0 undo
    // steps and 1 redo step.
    drainMainQueue();
    EXPECT_EQ(manager().undoCount(), 0);
    EXPECT_EQ(manager().redoCount(), 1);
}

TEST_F(UndoGroupsTest, explicitGroupInsideAPassClosesWithThePassAndLaterEditsAreStepsOfTheirOwn) {
    std::vector<std::string> log;
    manager().registerUndo({nullptr, [&] { log.push_back("a"); }});
    // Opened after "a" has already started the pass's own group, so this one nests inside it. Its
    // end closes the inner level alone, and the drain closes the outer one, giving a single step
    // with a and b.
    manager().beginUndoGrouping();
    manager().registerUndo({nullptr, [&] { log.push_back("b"); }});
    manager().endUndoGrouping();
    drainMainQueue();
    EXPECT_EQ(manager().undoCount(), 1) << "the pass closed the step that held the explicit group";

    manager().registerUndo({nullptr, [&] { log.push_back("c"); }});
    drainMainQueue();
    EXPECT_EQ(manager().undoCount(), 2) << "a later pass is a user step of its own";
    manager().undo();
    EXPECT_EQ(log, (std::vector<std::string>{"c"}));
    manager().undo();
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(UndoGroupsTest, explicitGroupStillOpenWhenThePassEndsClosesAtItsEnd) {
    std::vector<std::string> log;
    manager().registerUndo({nullptr, [&] { log.push_back("a"); }});
    manager().beginUndoGrouping();
    // The pass ends while the explicit group is open, so nothing can be closed yet: "b" still
    // joins the same step and the count stays 0 until endUndoGrouping.
    drainMainQueue();
    manager().registerUndo({nullptr, [&] { log.push_back("b"); }});
    EXPECT_EQ(manager().undoCount(), 0);
    manager().endUndoGrouping();
    EXPECT_EQ(manager().undoCount(), 1);
    // Level 0 shows that the one end call also closed the group the pass had opened.
    EXPECT_EQ(manager().groupingLevel(), 0);
}

TEST_F(UndoGroupsTest, explicitGroupingJoinsPassesAndLevelsOfUndoDropTheOldest) {
    std::vector<std::string> log;
    manager().beginUndoGrouping();
    manager().registerUndo({nullptr, [&] { log.push_back("a"); }});
    // Draining inside an explicit group doesn't split it, so a and b, registered in different
    // passes, form one step.
    drainMainQueue();
    manager().registerUndo({nullptr, [&] { log.push_back("b"); }});
    manager().endUndoGrouping();
    EXPECT_EQ(manager().undoCount(), 1);

    // One step exists already and the loop adds three, each closed by its drain. Of those four the
    // limit keeps the newest two.
    manager().setLevelsOfUndo(2);
    for (int i = 0; i < 3; ++i) {
        manager().registerUndo({nullptr, [&] { log.push_back("more"); }});
        drainMainQueue();
    }
    EXPECT_EQ(manager().undoCount(), 2);
    // The limit belongs to the shared manager, so it is set back before later tests run.
    manager().setLevelsOfUndo(0);
}

}  // namespace

TEST_F(UndoGroupsTest, undoAndRedoAreAnnouncedOnlyWhenAStepWasPerformed) {
    std::vector<std::string> heard;
    auto& center = QRVNNotificationCenter::defaultCenter();
    auto undone = center.addObserver(UndoManager::kDidUndoNotification, nullptr,
                                     [&](const QRVNNotification&) { heard.push_back("undo"); });
    auto redone = center.addObserver(UndoManager::kDidRedoNotification, nullptr,
                                     [&](const QRVNNotification&) { heard.push_back("redo"); });
    manager().undo();
    EXPECT_TRUE(heard.empty()) << "nothing to undo: nothing to announce";

    // Like every real step, undoing registers the way back, so there is something to redo.
    std::function<void()> flip;
    // The lambda refers to flip by reference, which is why flip is declared before it is assigned.
    // Each run registers flip again, so undo leaves a redo step and redo an undo step; flip must
    // stay in scope through both calls.
    flip = [&] { manager().registerUndo({nullptr, flip}); };
    manager().registerUndo({nullptr, flip});
    drainMainQueue();
    manager().undo();
    manager().redo();
    EXPECT_EQ(heard, (std::vector<std::string>{"undo", "redo"}));
}
